// Prints how long the record store and the grid take with 100,000 records:
// sorting by a text, a number and a date column, appending to a shown grid,
// caption clicks on it, appending while an order is active, and deletes.
// Usage: grid_bench [records]
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

#include "RecordStore.h"
#include "bBrowser.h"

namespace {

using Clock = std::chrono::steady_clock;
// Replaced by the first argument, clamped to at least 1, so a non-numeric argument (atoi gives 0)
// runs with one record.
int kRecords = 100000;  // or the first argument

// Wall time of the work on the steady clock, in milliseconds as a double so runs under a
// millisecond still show.
double Millis(const std::function<void()>& work) {
  auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Both the bare store and the shown one get this same layout: a 40-character text, a number of
// width 14 with 2 decimals and an 8-wide date, so their figures compare.
std::unique_ptr<kx::RecordStore> NewStore() {
  return std::make_unique<kx::RecordStore>(std::vector<kx::FieldSpec>{{"TEXT", kx::FieldType::Character, 40},
                                                                      {"COST", kx::FieldType::Number, 14, 2},
                                                                      {"DAY", kx::FieldType::Date, 8}});
}

// One append, all three fields filled, then a commit; the text is 12 random capitals, the cost
// uniform in [0, 1e6), and days stop at 28 so every month and year give a valid date.
void AppendRandom(kx::RecordStore& s, std::mt19937& rng) {
  std::uniform_int_distribution<int> letter('A', 'Z'), day(1, 28), month(1, 12), year(2000, 2030);
  std::uniform_real_distribution<double> cost(0, 1e6);
  std::string text(12, ' ');
  for (auto& c : text) c = static_cast<char>(letter(rng));
  s.Append();
  s.FieldPut("TEXT", text);
  s.FieldPut("COST", cost(rng));
  s.FieldPut("DAY", kx::Date{year(rng), month(rng), day(rng)});
  s.Commit();
}

}  // namespace

int main(int argc, char** argv) {
  // A caller's own platform choice is kept; otherwise offscreen, so the run needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc > 1) kRecords = std::max(1, std::atoi(argv[1]));
  // Fixed seed, so every run sees the same records; the one generator is shared, so the shown
  // store continues the sequence rather than repeating the first store's records.
  std::mt19937 rng(42);

  auto store = NewStore();
  std::printf("fill store, %d records:            %8.1f ms\n", kRecords,
              Millis([&] { for (int i = 0; i < kRecords; ++i) AppendRandom(*store, rng); }));
  for (const char* field : {"TEXT", "COST", "DAY"}) {
    // Only OrderSetActive is inside Millis, so the cost of OrderCreate itself is not in the
    // printed figure.
    int n = store->OrderCreate(kx::FieldKey(field), false);
    std::printf("sort by %-4s:                         %8.1f ms\n", field,
                Millis([&] { store->OrderSetActive(n); }));
  }
  store->OrderSetActive(0);

  // The same in a shown grid: every append reaches the view.
  auto shown = NewStore();
  kx::_bBrowser grid;
  grid.SetStore(shown.get());
  grid.AddColumn("TEXT", "TEXT", 120);
  // The returned value plus one is the number CaptionClick takes below, where the first column
  // added, TEXT, is given as 1.
  int cost = grid.AddColumn("COST", "COST", 120, Qt::AlignRight, "999,999,999.99") + 1;
  int day = grid.AddColumn("DAY", "DAY", 90, Qt::AlignCenter) + 1;
  grid.AddRowNumberColumn();
  grid.EnableSortMaker();
  grid.resize(600, 400);
  grid.show();
  // The first show and paint are processed here, before timing starts, so they are not counted in
  // the append figure.
  QApplication::processEvents();
  std::printf("append %d records to a shown grid: %8.1f ms\n", kRecords, Millis([&] {
                for (int i = 0; i < kRecords; ++i) {
                  AppendRandom(*shown, rng);
                  // Events run once per 1000 appends, so the view's updates are handled during the
                  // fill instead of piling up; 100,000 records give 100 such rounds plus the final
                  // one.
                  if (i % 1000 == 0) QApplication::processEvents();
                }
                QApplication::processEvents();
              }));
  // DAY is clicked twice in a row so a repeated click on the same caption gets its own figure; the
  // next step's label takes a date order as active after these clicks.
  for (int column : {1, cost, day, day}) {
    std::printf("caption click on column %d, shown:     %8.1f ms\n", column, Millis([&] {
                  grid.CaptionClick(column);
                  // repaint paints at once, so drawing the reordered grid falls inside the timed
                  // span.
                  grid.repaint();
                }));
  }
  std::printf("append 10000 more, date order active: %8.1f ms\n", Millis([&] {
                for (int i = 0; i < 10000; ++i) AppendRandom(*shown, rng);
                QApplication::processEvents();
              }));
  std::printf("delete the first record 1000 times:   %8.1f ms\n", Millis([&] {
                for (int i = 0; i < 1000; ++i) {
                  // Each delete removes whichever record is number 1 at that moment, so the loop
                  // deletes 1000 different records.
                  shown->GoTo(1);
                  shown->Delete();
                }
                QApplication::processEvents();
              }));
  std::printf("remove every other record at once:    %8.1f ms\n", Millis([&] {
                std::vector<uint64_t> ids;
                // Record ids are gathered before any deletion because deleting one by one would
                // renumber the rest; with 5 records, the ids of records 1, 3 and 5 go to one
                // DeleteIds call.
                for (int n = 1; n <= shown->LastRec(); n += 2) ids.push_back(shown->RecordId(n));
                shown->DeleteIds(ids);
                QApplication::processEvents();
              }));
  std::printf("return to original sorting:           %8.1f ms\n", Millis([&] {
                grid.ReturnOriginalSorting();
                grid.repaint();
              }));
  return 0;
}
