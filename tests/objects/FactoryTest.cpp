/*
 * Exercises the object model that the whole process shares: interned texts, the factory that maps
 * an interned name to an object it owns, the last error and the host version. As this state
 * outlives a single test, names carry a prefix, counters are compared with values read beforehand,
 * and what a test adds or sets is taken back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZYLObjects.h"
#include "support/HeapChecked.h"
#include "support/Objects.h"

namespace {

using ZYL::Objects::Intern;
using ZYL::Objects::ObjModel;
using ZYL::Objects::Toolkit;
using zyltest::ForeignObject;

class FactoryTest : public zyltest::HeapChecked {
protected:
    ZYL::Objects::ClassFactory* factory = ObjModel::Factory();
    // Interned while the fixture is constructed, so before a test body reads InternCount.
    ZYL::Objects::UString* name = Intern(L"FactoryTest.Entry");
    void TearDown() override {
        // Takes out an entry that a test left, before the base class's teardown runs. With no
        // entry it gives false, which is ignored here.
        factory->RemoveObject(name);
        HeapChecked::TearDown();
    }
};

TEST_F(FactoryTest, InternGivesOneObjectPerTextAndCountsItsCalls) {
    int calls = ObjModel::InternCount();
    EXPECT_EQ(Intern(L"FactoryTest.Entry"), name);
    EXPECT_NE(Intern(L"FactoryTest.Other"), name);
    EXPECT_STREQ(name->Text(), L"FactoryTest.Entry");
    EXPECT_EQ(Intern(nullptr), nullptr);
    // The known text, the new text and the null each count as one call, though null yields no
    // object.
    EXPECT_EQ(ObjModel::InternCount(), calls + 3);
}

// Enough names to make the intern table grow several times over.
TEST_F(FactoryTest, InternKeepsOneObjectPerTextWhileTheTableGrows) {
    std::vector<std::wstring> texts;
    std::vector<ZYL::Objects::UString*> names;
    for (int i = 0; i < 3000; ++i) {
        texts.push_back(L"FactoryTest.Grow." + std::to_wstring(i));
        names.push_back(Intern(texts.back().c_str()));
        ASSERT_NE(names.back(), nullptr);
    }
    // This name was interned before the loop, so it has to be found again after the growth.
    EXPECT_EQ(Intern(L"FactoryTest.Entry"), name);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::wstring copy = texts[i]; // another buffer with the same text
        EXPECT_EQ(Intern(copy.c_str()), names[i]);
        EXPECT_STREQ(names[i]->Text(), texts[i].c_str());
    }
    EXPECT_NE(names[0], names[1]);
    EXPECT_NE(names[1], names[2999]);
}

// More entries than the factory first has room for; removing some leaves the others as
// they were, each under its own name.
TEST_F(FactoryTest, RemovingEntriesKeepsEveryOtherEntryUnderItsName) {
    constexpr int kEntries = 40;
    ZYL::Objects::UString* names[kEntries];
    ForeignObject* objects[kEntries];
    bool destroyed[kEntries] = {};
    for (int i = 0; i < kEntries; ++i) {
        names[i] = Intern((L"FactoryTest.Many." + std::to_wstring(i)).c_str());
        objects[i] = new ForeignObject(&destroyed[i]);
        ASSERT_TRUE(factory->AddObject(names[i], objects[i]));
    }
    // Removes 0, 3, ... 39, which is 14 of the 40 entries, so the gaps lie among the 26 that stay.
    for (int i = 0; i < kEntries; i += 3)
        EXPECT_TRUE(factory->RemoveObject(names[i]));
    for (int i = 0; i < kEntries; ++i) {
        bool removed = i % 3 == 0;
        EXPECT_EQ(destroyed[i], removed) << i;
        EXPECT_EQ(factory->Contains(names[i]), !removed) << i;
        EXPECT_EQ(factory->Object(names[i]), removed ? nullptr : objects[i]) << i;
    }
    // Empties the factory while destroyed, whose elements the objects point to, is still in scope.
    // Names already removed give false.
    for (int i = 0; i < kEntries; ++i)
        EXPECT_EQ(factory->RemoveObject(names[i]), i % 3 != 0) << i;
}

TEST_F(FactoryTest, RemoveObjectDeletesTheObjectWhileItsEntryStands) {
    bool destroyed = false, entryStood = false;
    // entryStood starts false, so it ends true only if the object sets it through this pointer.
    ASSERT_TRUE(factory->AddObject(name, new ForeignObject(&destroyed, name, &entryStood)));
    EXPECT_TRUE(factory->Contains(name));
    EXPECT_TRUE(factory->RemoveObject(name));
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(entryStood);
    EXPECT_FALSE(factory->Contains(name));
    EXPECT_FALSE(factory->RemoveObject(name));
}

TEST_F(FactoryTest, ARefusedObjectIsDeletedSoNothingLeaks) {
    bool firstDestroyed = false, secondDestroyed = false;
    ASSERT_TRUE(factory->AddObject(name, new ForeignObject(&firstDestroyed)));
    // AddObject takes ownership even when it returns false, so a caller must not use or delete the
    // object afterwards.
    EXPECT_FALSE(factory->AddObject(name, new ForeignObject(&secondDestroyed)));
    EXPECT_TRUE(secondDestroyed);
    EXPECT_FALSE(firstDestroyed);
    bool unnamedDestroyed = false;
    EXPECT_FALSE(factory->AddObject(nullptr, new ForeignObject(&unnamedDestroyed)));
    EXPECT_TRUE(unnamedDestroyed);
    EXPECT_FALSE(factory->AddObject(name, nullptr));
    // The kept object goes while its flag still exists; TearDown would destroy it after the
    // flag's frame is gone.
    EXPECT_TRUE(factory->RemoveObject(name));
    EXPECT_TRUE(firstDestroyed);
}

TEST_F(FactoryTest, CreateGivesTheEntrysCloneOrNull) {
    EXPECT_EQ(factory->Create(name), nullptr);
    // No flag is passed, because this object lives until TearDown, after the body's locals are
    // gone.
    auto* object = new ForeignObject(nullptr);
    ASSERT_TRUE(factory->AddObject(name, object));
    // Create hands back the very object that was added, so there is no second one to delete.
    EXPECT_EQ(factory->Create(name), object);
    EXPECT_EQ(factory->Object(name), object);
}

TEST_F(FactoryTest, ErrorIsKeptAndCounted) {
    int errors = ObjModel::ErrorCount();
    ObjModel::Error(L"Something went wrong", nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(ObjModel::ErrorCount(), errors + 1);
    EXPECT_STREQ(ObjModel::LastError(), L"Something went wrong");
    ObjModel::Error(L"Short", nullptr, nullptr, nullptr, 0);
    // A shorter text after a longer one: leftover characters would show as "Shorthing went wrong".
    EXPECT_STREQ(ObjModel::LastError(), L"Short");
    ObjModel::Error(nullptr, nullptr, nullptr, nullptr, 0);
    // A null message empties the kept text and still counts as an error.
    EXPECT_STREQ(ObjModel::LastError(), L"");
    EXPECT_EQ(ObjModel::ErrorCount(), errors + 3);
}

TEST_F(FactoryTest, CompatibleVersionsShareMajorAndMinor) {
    EXPECT_TRUE(Toolkit::CheckCompatibleVersion(8, 1, 401, 0));
    EXPECT_TRUE(Toolkit::CheckCompatibleVersion(8, 1, 999, 7));
    EXPECT_FALSE(Toolkit::CheckCompatibleVersion(8, 2, 401, 0));
    EXPECT_FALSE(Toolkit::CheckCompatibleVersion(7, 1, 401, 0));
    Toolkit::SetHostVersion(9, 0, 0, 0);
    EXPECT_FALSE(Toolkit::CheckCompatibleVersion(8, 1, 401, 0));
    EXPECT_TRUE(Toolkit::CheckCompatibleVersion(9, 0, 1, 1));
    // The host version is static state that TearDown does not reset, so it is put back here for
    // later tests.
    Toolkit::SetHostVersion(8, 1, 401, 0);
}

} // namespace
