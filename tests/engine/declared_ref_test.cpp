// A Ref field of a component type that this file only declares, as a game header refers to the
// components of other folders: the registry finds the type by its declaration and casts to it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "tests/support/fake_field_reader.h"

namespace sky::test {
class DeclaredTarget;  // defined in declared_ref_target.cpp alone
/// Adds a DeclaredTarget carrying `mark` to `o`, registering its type first.
Component& addDeclaredTarget(SceneObject& o, int mark);
int markOf(const DeclaredTarget& target);
}  // namespace sky::test

using namespace sky;

namespace {

struct RefersToDeclared : Component {
    Ref<test::DeclaredTarget> target;
    static void describe(Schema<RefersToDeclared>& s) { s.field("target", &RefersToDeclared::target); }
};

}  // namespace

TEST(DeclaredRef, AFieldReadsWritesAndEmptiesWithoutTheTargetsDefinition) {
    Engine engine;
    Scene& scene = engine.scene();
    scene.beginLoading();
    SceneObject& holder = scene.create("Holder");
    scene.create("Bare");
    const Component& added = test::addDeclaredTarget(holder, 7);
    ComponentRegistry::global().add<RefersToDeclared>("RefersToDeclared");
    SceneObject& self = scene.create("Self");
    RefersToDeclared& c = self.add<RefersToDeclared>();
    const FieldInfo* field = c.type()->field("target");
    ASSERT_NE(field, nullptr);

    struct Case {
        const char* json;
        bool accepted;
        bool filled;
        const char* written;
    };
    const Case cases[] = {
        {R"("@Holder:DeclaredTarget")", true, true, R"("@Holder:DeclaredTarget")"},
        {R"("@Holder")", true, true, R"("@Holder:DeclaredTarget")"},
        {"null", true, false, "null"},
        {R"("@Bare")", false, false, "null"},  // an object without one
        {"3", false, false, "null"},
    };
    for (const Case& k : cases) {
        c.target.reset();
        test::FakeFieldReader reader(scene);
        EXPECT_EQ(field->read(c, Json::parse(k.json), reader), k.accepted) << k.json;
        EXPECT_EQ(reader.failures.empty(), k.accepted) << k.json;
        ASSERT_EQ(static_cast<bool>(c.target), k.filled) << k.json;
        if (k.filled) {
            EXPECT_EQ(c.target.living(), &added) << k.json;
            EXPECT_EQ(&componentOf(c.target), &added) << k.json;
            EXPECT_EQ(test::markOf(*c.target.tryGet()), 7) << k.json;  // the cast found the whole target
        }
        Json written;
        field->write(c, written);
        EXPECT_EQ(written, Json::parse(k.written)) << k.json;
    }

    test::FakeFieldReader reader(scene);
    ASSERT_TRUE(field->read(c, Json("@Holder"), reader));
    scene.activate();
    holder.destroy();
    engine.tick(0.02f);
    EXPECT_FALSE(c.target);  // a reference whose target is gone reads empty, declared type or not
    EXPECT_EQ(c.target.living(), nullptr);
    try {
        componentOf(c.target);
        ADD_FAILURE() << "an empty reference gave a component";
    } catch (const MissingReference& e) {
        EXPECT_STREQ(e.what(), "empty reference to DeclaredTarget");
    }
}
