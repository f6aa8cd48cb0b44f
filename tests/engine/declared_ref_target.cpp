// The component that declared_ref_test.cpp refers to while seeing only its declaration.
#include "engine/core/object.h"
#include "engine/core/schema.h"

namespace sky::test {

namespace {
// A base ahead of Component, so that the target's address differs from its Component's and a
// cast that forgot to adjust would read the wrong memory.
struct Marked {
    virtual ~Marked() = default;
    int mark = 0;
};
}  // namespace

class DeclaredTarget : public Marked, public Component {
public:
    static void describe(Schema<DeclaredTarget>&) {}
};

Component& addDeclaredTarget(SceneObject& o, int mark) {
    ComponentRegistry::global().add<DeclaredTarget>("DeclaredTarget");
    DeclaredTarget& target = o.add<DeclaredTarget>();
    target.mark = mark;
    return target;
}

int markOf(const DeclaredTarget& target) { return target.mark; }

}  // namespace sky::test
