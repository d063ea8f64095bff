/*
 * Exercises JSONObject and JSONArray as callers use them. It covers the defaults that getters
 * return for absent keys and positions, how getters convert member values, how duplicate keys are
 * ordered and looked up, and that an added value is shared, not copied. Positions count from 1 in
 * both containers.
 */
#include <gtest/gtest.h>

#include "JSONArray.h"
#include "JSONObject.h"
#include "JSONValue.h"

namespace kx {
namespace {

// A missing member reads as the getter's default, by key and by position.
TEST(JSONObject, GettersOfMissingMembersGiveDefaults) {
  auto o = JSONObject::New();
  o->Add("present", "x");
  // 0 and -1 fall before the first position, and 2 is past the only member, so all three read as
  // absent.
  for (int position : {0, 2, -1}) {
    EXPECT_FALSE(o->GetJsonValue(position)) << position;
    EXPECT_EQ(o->GetString(position), "") << position;
    EXPECT_EQ(o->GetLongInt(position), 0) << position;
  }
  EXPECT_FALSE(o->GetJsonValue("absent"));
  EXPECT_TRUE(o->GetUsual("absent").IsEmpty());
  EXPECT_EQ(o->GetString("absent"), "");
  EXPECT_EQ(o->GetLongInt("absent"), 0);
  EXPECT_EQ(o->GetFloat("absent"), 0.0);
  EXPECT_FALSE(o->GetLogic("absent"));
  EXPECT_TRUE(o->GetDate("absent").IsEmpty());
  EXPECT_EQ(o->GetString("Present"), "") << "keys are case-sensitive";
}

// The getters read through the value's converting accessors.
TEST(JSONObject, GettersConvertMembers) {
  auto inner = JSONObject::New();
  inner->Add("a", 1);
  inner->Add("b", 2);
  inner->Add("c", 3);
  auto o = JSONObject::New();
  o->Add("int", 12);
  o->Add("float", JSONFloat{12.5, 2});
  o->Add("yes", true);
  o->Add("none", JSONUsual());
  o->Add("nested", inner);
  o->Add("text1", "1");
  o->Add("number", "42abc");
  o->Add("date", "2024-05-31 08:15:00");

  // GetString turns non-text members into text. The float prints with its two stored decimals,
  // null reads as null, and a nested object gives a size summary instead of its contents.
  const std::pair<const char*, const char*> texts[] = {
      {"int", "12"}, {"float", "12.50"}, {"yes", "true"}, {"none", "null"}, {"nested", "<JSONObject; Size = 3>"},
  };
  for (const auto& [key, text] : texts) EXPECT_EQ(o->GetString(key), text) << key;
  // The text "1" reads as logical true, and GetLongInt takes only the leading digits of "42abc".
  EXPECT_TRUE(o->GetLogic("text1"));
  EXPECT_FALSE(o->GetLogic("none"));
  EXPECT_EQ(o->GetLongInt("number"), 42);
  EXPECT_DOUBLE_EQ(o->GetFloat("float"), 12.5);
  // Only the date part of the text enters the Date; the time that follows does not.
  EXPECT_EQ(o->GetDate("date"), (Date{2024, 5, 31}));
  EXPECT_EQ(o->GetUsual("int"), JSONUsual(12));
  // Position 2 is the float, the second member added.
  EXPECT_EQ(o->GetString(2), "12.50") << "by position";
}

TEST(JSONObject, DuplicateKeysStayInOrder) {
  auto o = JSONObject::New();
  o->Add("a", 1);
  o->Add("A", 5);
  o->Add("a", 2);
  EXPECT_EQ(o->Size(), 3);
  EXPECT_EQ(o->AllKeys(), (std::vector<std::string>{"a", "A", "a"}));
  // Keys compare exactly, so "A" never matches "a". Lookup by key returns the first of the two "a"
  // members.
  EXPECT_EQ(o->GetLongInt("a"), 1) << "the first match";
  auto all = o->AllValuesForKey("a");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->ValAsLongInt(), 1);
  EXPECT_EQ(all[1]->ValAsLongInt(), 2);
  EXPECT_TRUE(o->AllValuesForKey("b").empty());

  // Remove drops only the first match, after which the later "a" is the one found.
  EXPECT_TRUE(o->Remove("a"));
  EXPECT_EQ(o->AllKeys(), (std::vector<std::string>{"A", "a"}));
  EXPECT_EQ(o->GetLongInt("a"), 2);
  EXPECT_FALSE(o->Remove("b"));
  // After the removal, position 1 is "A", the first member left.
  EXPECT_EQ(o->GetLongInt(1), 5) << "positions count from 1";
  EXPECT_TRUE(o->Clear());
  EXPECT_EQ(o->Size(), 0);
}

TEST(JSONObject, AddArrayPairsKeysWithValues) {
  auto o = JSONObject::New();
  // Keys pair with values by position. Key "c" has no value and gets type 4, the type that "null"
  // parses to.
  o->AddArray({"a", "b", "c"}, {1, 2});
  EXPECT_EQ(o->AllKeys(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(o->GetLongInt("b"), 2);
  EXPECT_EQ(o->GetJsonValue("c")->JsonType(), 4);

  auto p = JSONObject::New();
  p->AddArray({"x"}, {1, 2, 3});
  EXPECT_EQ(p->Size(), 1) << "surplus values are ignored";
}

// Values are shared by reference: one instance may sit in several places.
TEST(JSONObject, AddedValuesAreShared) {
  auto shared = JSONValue::New(1);
  auto o = JSONObject::New();
  auto a = JSONArray::New();
  EXPECT_EQ(o->Add("v", shared), shared);
  EXPECT_EQ(a->Add(JSONUsual(shared)), shared);
  // Writing through the array's element changes what the object's member reads, because both hold
  // the one instance.
  a->GetJson(1)->ValAsString("changed");
  EXPECT_EQ(o->GetString("v"), "changed");

  auto inner = JSONObject::New();
  o->Add("inner", inner);
  o->GetJsonValue("inner")->ValAsObject()->Add("z", 26);
  EXPECT_EQ(inner->GetLongInt("z"), 26);
}

TEST(JSONArray, PositionsAndReplacement) {
  auto a = JSONArray::New();
  for (int i = 1; i <= 3; ++i) a->Add(i * 10);
  EXPECT_FALSE(a->GetJson(0));
  EXPECT_FALSE(a->GetJson(4));
  EXPECT_EQ(a->GetJson(3)->ValAsLongInt(), 30);

  // Position 4 is past the end, so SetJson fails and does not append.
  EXPECT_FALSE(a->SetJson(4, JSONUsual(JSONObject::New())));
  EXPECT_EQ(a->Size(), 3);
  // An object given as a JSONUsual is stored as a container value of type 5. Text gives type 4
  // instead of being kept.
  EXPECT_EQ(a->SetJson(1, JSONUsual(JSONObject::New()))->JsonType(), 5) << "an object is wrapped";
  EXPECT_EQ(a->SetJson(2, JSONUsual("text"))->JsonType(), 4) << "anything else but a container becomes null";
  auto kept = JSONValue::New("same");
  // A ready JSONValue is stored as it is, and the same instance is returned.
  EXPECT_EQ(a->SetJson(3, kept), kept);

  // Position 0 removes nothing. Removing position 1 shifts the rest down one place.
  EXPECT_FALSE(a->Remove(0));
  EXPECT_TRUE(a->Remove(1));
  EXPECT_EQ(a->Size(), 2);
  EXPECT_EQ(a->GetJson(2), kept) << "later elements move up";
  EXPECT_TRUE(a->Clear());
  EXPECT_EQ(a->Size(), 0);
}

}  // namespace
}  // namespace kx
