/*
 * Drives the shared IMEDispatcher through delegates that append their hook calls to one log, so a
 * single vector comparison checks both who was called and in what order. The dispatcher is one
 * process-wide object, so an attachment left behind would carry over into the next test; each test
 * therefore detaches or destroys what it attached. A delegate is listed from its construction
 * until its destruction, unless it is removed by hand. Text and key calls go to the attached
 * delegate alone, keyboard notifications to the whole list.
 */
#include "kite/base/IMEDispatcher.h"
#include "kite/base/SharedValues.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using kite2d::IMEDelegate;
using kite2d::IMEDispatcher;
using kite2d::IMEKeyboardNotificationInfo;

namespace {

// A text receiver that records every call into a shared log as "name:call".
class RecordingDelegate : public IMEDelegate {
public:
    // The log is held by reference and must outlive the delegate, so tests declare the Log first.
    // Delegates sharing one log give a single order across all of them.
    RecordingDelegate(std::string name, std::vector<std::string>& log, bool canAttach = true, bool canDetach = true)
        : name_(std::move(name)), log_(log), canAttach_(canAttach), canDetach_(canDetach) {}

    void setCanDetach(bool v) { canDetach_ = v; }
    std::string text;
    std::function<void()> onWillShow;

protected:
    bool canAttachWithIME() override { return canAttach_; }
    void didAttachWithIME() override { log_.push_back(name_ + ":didAttach"); }
    bool canDetachWithIME() override { return canDetach_; }
    void didDetachWithIME() override { log_.push_back(name_ + ":didDetach"); }
    void insertText(const char* t, std::size_t len) override {
        text.append(t, len);
        log_.push_back(name_ + ":insert " + std::string(t, len));
    }
    void deleteBackward() override { log_.push_back(name_ + ":deleteBackward"); }
    void controlKey(kite2d::IMEKeyCode key) override {
        // Logged as the enumerator's number, so an expected "key 36" changes if the key codes are
        // renumbered.
        log_.push_back(name_ + ":key " + std::to_string(static_cast<int>(key)));
    }
    const std::string& getContentText() override { return text; }
    void keyboardWillShow(IMEKeyboardNotificationInfo&) override {
        log_.push_back(name_ + ":willShow");
        // Runs after the log entry is made, so the log shows this delegate before the effects of
        // its callback.
        if (onWillShow) {
            onWillShow();
        }
    }
    void keyboardDidShow(IMEKeyboardNotificationInfo&) override { log_.push_back(name_ + ":didShow"); }
    void keyboardWillHide(IMEKeyboardNotificationInfo&) override { log_.push_back(name_ + ":willHide"); }
    void keyboardDidHide(IMEKeyboardNotificationInfo& info) override {
        // std::to_string prints six decimals: a duration of 0.25 is logged as "0.250000".
        log_.push_back(name_ + ":didHide " + std::to_string(info.duration));
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
    bool canAttach_;
    bool canDetach_;
};

// A delegate with every hook left at the base behaviour.
class PlainDelegate : public IMEDelegate {};

using Log = std::vector<std::string>;

IMEDispatcher* dispatcher() { return IMEDispatcher::sharedDispatcher(); }

TEST(IMEDispatcher, OneSingleton) { EXPECT_EQ(IMEDispatcher::sharedDispatcher(), IMEDispatcher::sharedDispatcher()); }

TEST(IMEDispatcher, ADelegateThatRefusesIsNeverAttached) {
    Log log;
    RecordingDelegate refusing("r", log, false);
    EXPECT_FALSE(refusing.attachWithIME());
    PlainDelegate plain;
    // The base hooks refuse attachment, so a subclass that wants text has to override
    // canAttachWithIME.
    EXPECT_FALSE(plain.attachWithIME());
    EXPECT_FALSE(plain.detachWithIME());
    dispatcher()->dispatchInsertText("x", 1);
    dispatcher()->dispatchDeleteBackward();
    dispatcher()->dispatchControlKey(kite2d::EventKeyboard::KeyCode::KEY_ESCAPE);
    // The message is evaluated only on failure, when the log has an entry, so front() is not
    // called on an empty vector.
    EXPECT_TRUE(log.empty()) << log.front();
    // Compares addresses: with nothing attached the shared empty string itself comes back, not an
    // equal copy.
    EXPECT_EQ(&dispatcher()->getContentText(), &kite2d::STD_STRING_EMPTY);
}

TEST(IMEDispatcher, AttachedDelegateReceivesTextKeysAndBackspace) {
    Log log;
    RecordingDelegate a("a", log);
    RecordingDelegate other("b", log);
    ASSERT_TRUE(a.attachWithIME());
    EXPECT_TRUE(a.attachWithIME()) << "already attached";
    // The length counts bytes, not characters: "h" is one byte and the UTF-8 letter after it two,
    // hence 3.
    dispatcher()->dispatchInsertText("h\xC3\xA9", 3);
    dispatcher()->dispatchInsertText("", 0);
    // Null text is dropped before it reaches the delegate, even with a length of 4, as is the
    // empty text above. Neither leaves a log entry.
    dispatcher()->dispatchInsertText(nullptr, 4);
    dispatcher()->dispatchDeleteBackward();
    dispatcher()->dispatchControlKey(kite2d::EventKeyboard::KeyCode::KEY_KP_HOME);
    // A single didAttach: the repeated attach returned true without calling the hook again.
    EXPECT_EQ(log, (Log{"a:didAttach", "a:insert h\xC3\xA9", "a:deleteBackward", "a:key 36"}));
    EXPECT_EQ(dispatcher()->getContentText(), "h\xC3\xA9");
    EXPECT_TRUE(a.detachWithIME());
    EXPECT_FALSE(a.detachWithIME()) << "no longer attached";
}

TEST(IMEDispatcher, TakeOverNeedsTheAttachedOneToLetGo) {
    Log log;
    RecordingDelegate a("a", log, true, false);
    RecordingDelegate b("b", log);
    RecordingDelegate refusing("r", log, false);
    ASSERT_TRUE(a.attachWithIME());
    EXPECT_FALSE(b.attachWithIME());
    EXPECT_FALSE(a.detachWithIME());
    a.setCanDetach(true);
    EXPECT_FALSE(refusing.attachWithIME()) << "the newcomer must agree too";
    EXPECT_TRUE(b.attachWithIME());
    dispatcher()->dispatchInsertText("z", 1);
    // On a take-over the old delegate hears didDetach before the new one hears didAttach. The
    // refused attempts left no entries.
    EXPECT_EQ(log, (Log{"a:didAttach", "a:didDetach", "b:didAttach", "b:insert z"}));
    EXPECT_TRUE(b.detachWithIME());
}

TEST(IMEDispatcher, DestroyingTheAttachedDelegateLeavesNothingAttached) {
    Log log;
    auto a = std::make_unique<RecordingDelegate>("a", log);
    RecordingDelegate b("b", log);
    ASSERT_TRUE(a->attachWithIME());
    a.reset();
    dispatcher()->dispatchInsertText("lost", 4);
    dispatcher()->dispatchDeleteBackward();
    EXPECT_EQ(log, (Log{"a:didAttach"})) << "no didDetach, and the text is dropped";
    EXPECT_EQ(&dispatcher()->getContentText(), &kite2d::STD_STRING_EMPTY);
    EXPECT_TRUE(b.attachWithIME()) << "nothing attached to let go";
    EXPECT_TRUE(b.detachWithIME());
}

TEST(IMEDispatcher, OnlyListedDelegatesAttach) {
    Log log;
    RecordingDelegate a("a", log);
    // Construction has already listed the delegate, so it has to be taken off first. Removing it
    // twice, or removing null, changes nothing.
    dispatcher()->removeDelegate(&a);
    dispatcher()->removeDelegate(&a);
    dispatcher()->removeDelegate(nullptr);
    EXPECT_FALSE(a.attachWithIME());
    EXPECT_FALSE(dispatcher()->attachDelegateWithIME(nullptr));
    EXPECT_FALSE(dispatcher()->detachDelegateWithIME(nullptr));
    dispatcher()->addDelegate(&a);
    // If this made a second entry, the didShow below would be logged twice.
    dispatcher()->addDelegate(&a);
    dispatcher()->addDelegate(nullptr);
    EXPECT_TRUE(a.attachWithIME());
    EXPECT_TRUE(a.detachWithIME());
    IMEKeyboardNotificationInfo info;
    // The delegate is detached by now but still listed, which is enough to be notified.
    dispatcher()->dispatchKeyboardDidShow(info);
    EXPECT_EQ(log, (Log{"a:didAttach", "a:didDetach", "a:didShow"})) << "listed once";
}

TEST(IMEDispatcher, KeyboardNotificationsReachEveryDelegateNewestFirst) {
    Log log;
    RecordingDelegate first("first", log);
    auto second = std::make_unique<RecordingDelegate>("second", log);
    RecordingDelegate third("third", log);
    // The oldest delegate is the attached one, which shows that attachment does not move it
    // forward in the notification order.
    ASSERT_TRUE(first.attachWithIME());
    log.clear();
    IMEKeyboardNotificationInfo info;
    info.duration = 0.25f;
    dispatcher()->dispatchKeyboardDidHide(info);
    dispatcher()->dispatchKeyboardWillHide(info);
    EXPECT_EQ(log, (Log{"third:didHide 0.250000", "second:didHide 0.250000", "first:didHide 0.250000", "third:willHide",
                        "second:willHide", "first:willHide"}));
    // A delegate may destroy one further down the list from inside its
    // notification; the destroyed one is skipped.
    log.clear();
    // The newest delegate is called first, so this destroys the next one in line while the
    // dispatcher is still walking its list.
    third.onWillShow = [&second] { second.reset(); };
    dispatcher()->dispatchKeyboardWillShow(info);
    EXPECT_EQ(log, (Log{"third:willShow", "first:willShow"}));
    EXPECT_TRUE(first.detachWithIME());
}

} // namespace
