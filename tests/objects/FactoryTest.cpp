#include <gtest/gtest.h>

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
    ZYL::Objects::UString* name = Intern(L"FactoryTest.Entry");
    void TearDown() override {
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
    EXPECT_EQ(ObjModel::InternCount(), calls + 3);
}

TEST_F(FactoryTest, RemoveObjectDeletesTheObjectWhileItsEntryStands) {
    bool destroyed = false, entryStood = false;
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
    EXPECT_FALSE(factory->AddObject(name, new ForeignObject(&secondDestroyed)));
    EXPECT_TRUE(secondDestroyed);
    EXPECT_FALSE(firstDestroyed);
    bool unnamedDestroyed = false;
    EXPECT_FALSE(factory->AddObject(nullptr, new ForeignObject(&unnamedDestroyed)));
    EXPECT_TRUE(unnamedDestroyed);
    EXPECT_FALSE(factory->AddObject(name, nullptr));
}

TEST_F(FactoryTest, CreateGivesTheEntrysCloneOrNull) {
    EXPECT_EQ(factory->Create(name), nullptr);
    auto* object = new ForeignObject(nullptr);
    ASSERT_TRUE(factory->AddObject(name, object));
    EXPECT_EQ(factory->Create(name), object);
    EXPECT_EQ(factory->Object(name), object);
}

TEST_F(FactoryTest, ErrorIsKeptAndCounted) {
    int errors = ObjModel::ErrorCount();
    ObjModel::Error(L"Something went wrong", nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(ObjModel::ErrorCount(), errors + 1);
    EXPECT_STREQ(ObjModel::LastError(), L"Something went wrong");
}

TEST_F(FactoryTest, CompatibleVersionsShareMajorAndMinor) {
    EXPECT_TRUE(Toolkit::CheckCompatibleVersion(8, 1, 401, 0));
    EXPECT_TRUE(Toolkit::CheckCompatibleVersion(8, 1, 999, 7));
    EXPECT_FALSE(Toolkit::CheckCompatibleVersion(8, 2, 401, 0));
    EXPECT_FALSE(Toolkit::CheckCompatibleVersion(7, 1, 401, 0));
    Toolkit::SetHostVersion(9, 0, 0, 0);
    EXPECT_FALSE(Toolkit::CheckCompatibleVersion(8, 1, 401, 0));
    EXPECT_TRUE(Toolkit::CheckCompatibleVersion(9, 0, 1, 1));
    Toolkit::SetHostVersion(8, 1, 401, 0);
}

} // namespace
