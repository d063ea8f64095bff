// A journal write that fails is asked about and tried again, so the line is
// on disk once the operator has mended the cause.
#include <sqlite3.h>

#include <functional>

#include "Messages.h"
#include "ReadStoreFixture.h"

namespace kx::test {
namespace {

using Lines_ = std::vector<std::string>;

// The operator: mends the cause, then answers Yes.
class MendingOperator : public Messages {
 public:
  bool YesNo(Window*, const std::string& title, const std::string&, BoxIcon) override {
    questions.push_back(title);
    if (mend) mend();
    return true;
  }
  void Error(Window*, const std::string&, const std::string& text) override { ADD_FAILURE() << text; }
  void Info(Window*, const std::string&, const std::string& text) override { ADD_FAILURE() << text; }
  std::string SaveFile(Window*, const std::string&, const std::string& caption) override {
    ADD_FAILURE() << caption;
    return {};
  }

  std::function<void()> mend;
  Lines_ questions;
};

class JournalRetry : public ReadStoreTest {
 protected:
  void SetUp() override { MessagesSet(&op); }
  void TearDown() override { MessagesSet(nullptr); }

  // Makes every `what` (INSERT, UPDATE, DELETE) on the journal fail, through
  // a second connection, until the operator is asked.
  void FailEvery(const std::string& what) {
    Sql("CREATE TRIGGER refuse BEFORE " + what + " ON pending BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    op.mend = [this] { Sql("DROP TRIGGER refuse"); };
  }
  static void Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    const std::u8string file = PendingJournal::DefaultPath().u8string();
    ASSERT_EQ(sqlite3_open(reinterpret_cast<const char*>(file.c_str()), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  MendingOperator op;
};

TEST_F(JournalRetry, EveryKindOfWriteIsRetriedUntilItHolds) {
  auto store = OpenStore();
  store->SetUploader(&uploader);
  uploader.fallback = {Outcome::Refused, "refused", {}};

  FailEvery("INSERT");  // the line itself
  store->AcceptLine(Smdr(1));
  EXPECT_EQ(op.questions, (Lines_{"Open failed"}));
  EXPECT_EQ(DiskLines(), (Lines_{Smdr(1)}));

  FailEvery("UPDATE");  // its report, at its retry (the tick after next)
  store->SendData();
  store->SendData();
  EXPECT_EQ(op.questions.size(), 2u);
  EXPECT_EQ(DiskReports(), (Lines_{"refused"}));

  FailEvery("DELETE");  // the operator's delete
  ASSERT_TRUE(store->GoTo(1));
  ASSERT_TRUE(store->Delete());
  EXPECT_EQ(op.questions.size(), 3u);
  EXPECT_TRUE(DiskLines().empty());
}

}  // namespace
}  // namespace kx::test
