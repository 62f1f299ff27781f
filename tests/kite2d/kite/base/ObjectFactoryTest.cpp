/*
 * Exercises a registry that creates objects by class name. Registrations made by static objects
 * and others made inside the tests go into the one shared factory, so what a test registers stays
 * there for the next. The test that destroys the factory must therefore run last, which the
 * default order of definition ensures. Created objects arrive with a reference that the receiver
 * has to release.
 */
#include "kite/base/ObjectFactory.h"

#include <gtest/gtest.h>

#include <string>

using kite2d::ObjectFactory;
using kite2d::Ref;

namespace {

// Carries a label that tells which creator function was called, since all of them return the same
// type.
struct Made : Ref {
    explicit Made(std::string k) : kind(std::move(k)) {}
    std::string kind;
};

// Uses up the caller's reference. The label is copied first because the release may destroy the
// object; a null pointer gives "null".
std::string kindOf(Ref* r) {
    auto* m = dynamic_cast<Made*>(r);
    std::string k = m ? m->kind : "null";
    if (r) {
        r->release();
    }
    return k;
}

Ref* makeFirstText() { return new Made("first Text"); }
Ref* makeSecondText() { return new Made("second Text"); }
Ref* makeButton() { return new Made("Button"); }

// Registered during static initialisation, as the widget classes do; the
// second "Text" is ignored.
const ObjectFactory::TInfo textInfo("Text", &makeFirstText);
const ObjectFactory::TInfo textAgain("Text", &makeSecondText);
const ObjectFactory::TInfo buttonInfo("Button", &makeButton);
// Wrapped explicitly as InstanceFunc, so this entry uses the functor constructor rather than the
// plain function pointer.
const ObjectFactory::TInfo layoutInfo("Layout", ObjectFactory::InstanceFunc([] { return new Made("Layout functor"); }));

TEST(ObjectFactory, StaticRegistrationsAndTheFirstOneWins) {
    ObjectFactory* f = ObjectFactory::getInstance();
    EXPECT_EQ(f, ObjectFactory::getInstance());
    EXPECT_EQ(kindOf(f->createObject("Text")), "first Text");
    EXPECT_EQ(kindOf(f->createObject("Button")), "Button");
    EXPECT_EQ(kindOf(f->createObject("Layout")), "Layout functor");
    EXPECT_EQ(f->createObject("PageView"), nullptr);
    EXPECT_EQ(f->createObject(""), nullptr);
}

TEST(ObjectFactory, FunctionBeforeFunctorAndEmptyEntries) {
    ObjectFactory::TInfo both;
    both._class = "Both";
    both._fun = &makeButton;
    // Both ways of creating are set; the label "Button" in the result shows that the plain
    // function is preferred.
    both._func = [] { return new Made("functor"); };
    ObjectFactory::getInstance()->registerType(both);
    EXPECT_EQ(kindOf(ObjectFactory::getInstance()->createObject("Both")), "Button");

    ObjectFactory::TInfo empty;
    // Has a name but nothing to create with: registering is accepted and createObject gives null.
    empty._class = "Empty";
    ObjectFactory::getInstance()->registerType(empty);
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("Empty"), nullptr);
}

TEST(ObjectFactory, TInfoCopiesAndDestructionLeaveTheRegistration) {
    {
        ObjectFactory::TInfo scoped("Scoped", &makeButton);
        ObjectFactory::TInfo copy(scoped);
        EXPECT_EQ(copy._class, "Scoped");
        EXPECT_EQ(copy._fun, &makeButton);
        ObjectFactory::TInfo assigned;
        assigned = scoped;
        EXPECT_EQ(assigned._class, "Scoped");
    }
    // All three TInfo objects are gone by now, so the factory must not depend on the one that
    // registered the class.
    EXPECT_EQ(kindOf(ObjectFactory::getInstance()->createObject("Scoped")), "Button");
}

// Last in this file: it empties the registry.
TEST(ObjectFactory, DestroyInstanceGivesAFreshEmptyFactory) {
    ObjectFactory::destroyInstance();
    ObjectFactory* f = ObjectFactory::getInstance();
    EXPECT_EQ(f->createObject("Text"), nullptr);
    // An entry with no name and no creator must be accepted quietly.
    f->registerType(ObjectFactory::TInfo());
    ObjectFactory::destroyInstance();
    // The second call finds no instance and must do nothing.
    ObjectFactory::destroyInstance();
}

} // namespace
