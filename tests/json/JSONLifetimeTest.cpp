// Shared values may form cycles; they must be freed once nothing outside
// holds them, and kept whole while something does. Blocks are counted
// through this program's own operator new and delete.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

#include "JSONParser.h"

namespace {
// Blocks handed out by operator new and not yet given back. It is atomic because every allocation
// in the program, on any thread, passes through these replacements.
std::atomic<long> gLiveBlocks{0};
}  // namespace

// Replaces the global allocator for the whole test program. A zero-byte request is rounded up to
// one byte so a real block is still returned, and failure throws bad_alloc.
void* operator new(std::size_t size) {
  if (void* p = std::malloc(size ? size : 1)) {
    ++gLiveBlocks;
    return p;
  }
  throw std::bad_alloc();
}
// A null delete is not counted, so it leaves the balance unchanged.
void operator delete(void* p) noexcept {
  if (!p) return;
  --gLiveBlocks;
  std::free(p);
}
// The sized form forwards to the unsized one, so each block is counted down exactly once,
// whichever form frees it.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace kx {
namespace {

// Gives the net number of blocks still live after build returns. Zero means everything it made,
// cycles included, was freed when its locals went away.
long BlocksLeftBy(const std::function<void()>& build) {
  const long before = gLiveBlocks;
  build();
  return gLiveBlocks - before;
}

TEST(JSONLifetime, UnheldCyclesAreFreed) {
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"object added into itself",
       [] {
         auto o = JSONObject::New();
         o->Add("me", o);
       }},
      {"array added into itself",
       [] {
         auto a = JSONArray::New();
         a->Add(JSONUsual(a));
       }},
      {"member turned into its own container",
       [] {
         auto o = JSONObject::New();
         o->Add("x", 1)->ValAsObject(o);
       }},
      {"only the inner value held at the end",
       [] {
         // At the end only the member value is held, not the object, yet the object must stay
         // reachable through that value until last goes.
         JSONValueRef last;
         {
           auto o = JSONObject::New();
           last = o->Add("me", o);
         }
         last->ValAsObject()->Add("more", "text");
       }},
      {"the cycle alone holds a container",
       [] {
         // After x is reset, the object x lives only through v. Once c holds v, the loop c to v to
         // x to c is the only thing holding x.
         auto c = JSONObject::New();
         auto x = JSONObject::New();
         x->Add("c", c);
         auto v = JSONValue::New(x);
         x = JSONObjectRef();
         c->Add("x", v);
       }},
      {"parsed tree pointing back at its root",
       [] {
         JSONParser parser;
         ASSERT_TRUE(parser.LoadFromString(R"({"a":{"b":[1,2]},"c":"d"})"));
         // Adds the root value into an array two levels down in its own tree, closing a cycle
         // through three containers.
         parser.RootJson()->ValAsObject()->GetJsonValue("a")->ValAsObject()->GetJsonValue("b")->ValAsArray()->Add(
             parser.RootJson());
       }},
      {"two cycles sharing a node",
       [] {
         // a holds b through va, and b holds both a new value wrapping a and va itself, so va sits
         // in two cycles at once.
         auto a = JSONObject::New();
         auto b = JSONArray::New();
         auto va = a->Add("b", b);
         b->Add(JSONUsual(a));
         b->Add(va);
       }},
  };
  for (const auto& [name, build] : cases) EXPECT_EQ(BlocksLeftBy(build), 0) << name;
}

// While o is held from outside, its self-member must lead back to the same object, and its other
// members must stay readable.
TEST(JSONLifetime, HeldCyclesStayWhole) {
  auto o = JSONObject::New();
  o->Add("me", o);
  o->Add("n", 5);
  {
    auto back = o->GetJsonValue("me");
    EXPECT_EQ(back->ValAsObject(), o);
  }
  EXPECT_EQ(o->GetJsonValue("me")->ValAsObject()->GetLongInt("n"), 5);

  // A member that something outside holds outlives the cycle it sat in.
  JSONValueRef kept;
  // kept lives outside the counted lambda but is reset inside it, so the balance must return to
  // zero once that last outside handle is dropped.
  EXPECT_EQ(BlocksLeftBy([&] {
              {
                auto p = JSONObject::New();
                p->Add("me", p);
                kept = p->Add("k", "keep this text well beyond the small-string size");
              }
              EXPECT_EQ(kept->ValAsString(), "keep this text well beyond the small-string size");
              kept = JSONValueRef();
            }),
            0);
}

// Removing the self-member, or overwriting the array's self-element at position 1, cuts the cycle
// before the locals go out of scope.
TEST(JSONLifetime, BrokenCyclesFreeNormally) {
  EXPECT_EQ(BlocksLeftBy([] {
              auto o = JSONObject::New();
              o->Add("me", o);
              o->Remove("me");
            }),
            0);
  EXPECT_EQ(BlocksLeftBy([] {
              auto a = JSONArray::New();
              a->Add(JSONUsual(a));
              a->SetJson(1, JSONUsual(JSONObject::New()));
            }),
            0);
}

// Freeing a very deep tree must not recurse once per level.
TEST(JSONLifetime, DeepTreesAreFreedWithoutRecursion) {
  // Builds a chain of 300000 arrays, each holding the next. Dropping top must release all of them
  // without one nested call per level.
  EXPECT_EQ(BlocksLeftBy([] {
              auto top = JSONArray::New();
              auto level = top;
              for (int i = 0; i < 300000; ++i) {
                auto next = JSONArray::New();
                level->Add(JSONUsual(next));
                level = next;
              }
            }),
            0);
}

}  // namespace
}  // namespace kx
