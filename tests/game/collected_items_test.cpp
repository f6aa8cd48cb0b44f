// The typewriter, the tutorial hand, the collected-items panel and the reward slider on small
// scenes built in code.
#include <gtest/gtest.h>

#include "engine/animation/animation_player.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/graphics.h"
#include "engine/prefs/prefs.h"
#include "game/outcome/item_bonus.h"
#include "game/outcome/slider_arrow.h"
#include "game/presentation/garbage_item_container.h"
#include "game/presentation/garbage_items_ui.h"
#include "game/presentation/hand_animation.h"
#include "game/presentation/word_by_word_script.h"
#include "game/state/game_manager.h"
#include "kits/tween/tweens.h"
#include "tests/support/game_fixture.h"

using namespace skyrook;

namespace {

// Tests advance time in frames of 0.01 s, so a wait of 0.25 s is 25 ticks.
constexpr float kFrame = 0.01f;

// The log is declared before the engine, so it is built first and destroyed last and can still
// capture what the engine writes while shutting down. The raw pointers below refer to objects in
// the engine's scene and own nothing.
class PresentationItemsTest : public GameStateTest {
protected:
    sky::CapturingLog log;
    sky::Engine engine;
    GameManager* registry = nullptr;
    sky::SceneObject* hud = nullptr;

    // The base set-up runs first, then the modules are added before any object is made, so
    // components find physics, tweens and preferences in place. Gravity is zero so that nothing
    // placed by a test falls while frames are ticked.
    void SetUp() override {
        GameStateTest::SetUp();
        engine.addModule<sky::PhysicsWorld>().setGravity({0, 0, 0});
        engine.addModule<sky::Tweens>();
        engine.addModule<sky::Prefs>();
        registry = &engine.scene().create("GameManager").add<GameManager>();
        hud = &engine.scene().create("HUD");
        registry->player_UI = *hud;
    }
    sky::SceneObject& make(const std::string& name, sky::SceneObject* parent = nullptr) {
        return engine.scene().create(name, parent);
    }
    // Adding 0.5 before the cast rounds to the nearest frame count. Without it, a quotient that
    // floating point leaves just under 25 would be cut to 24 frames.
    void seconds(float s) {
        for (int i = 0, n = static_cast<int>(s / kFrame + 0.5f); i < n; ++i) engine.tick(kFrame);
    }
};

// ---- typewriter ----

class TypewriterTest : public PresentationItemsTest {
protected:
    sky::Text* text = nullptr;
    WordByWordScript* typist = nullptr;
    // Each call makes a new Dialogue object and points `text` and `typist` at it; one from an
    // earlier call stays in the scene. The text starts as "left over" so that a test can tell
    // whether the typist cleared it. The references and messages must be set before the tick.
    void type(std::vector<std::string> messages) {
        sky::SceneObject& o = make("Dialogue");
        text = &o.add<sky::Text>();
        text->text = "left over";
        typist = &o.add<WordByWordScript>();
        typist->textComp = *text;
        typist->message = std::move(messages);
        engine.tick(kFrame);  // the first frame starts it
    }
};

TEST_F(TypewriterTest, WordsAppearOneByOneWithTheirPausesAndTwoBlanksTypeAnEmptyWord) {
    type({"Gangsters  downtown", "Go"});
    // `after` counts from the previous step, not from the start.
    struct Step { float after; const char* shows; };
    // Three words (the middle one empty) take 3 x 0.2 s, then 2 s of sentence pause.
    const Step steps[] = {{0, "Gangsters "},   {0.2f, "Gangsters  "}, {0.2f, "Gangsters  downtown "},
                          {2.15f, "Gangsters  downtown "}, {0.1f, "Go "}, {2.05f, "Go "}, {0.2f, ""}};
    // Added up, the checks fall at 0, 0.2, 0.4, 2.55, 2.65, 4.7 and 4.9 s. The first sentence
    // gives way at 3 x 0.2 + 2 = 2.6 s and the one-word second one 2.2 s later, at 4.8 s, so a
    // check lies close to either side of both changes.
    for (const Step& s : steps) {
        seconds(s.after);
        EXPECT_EQ(text->text, s.shows) << "after " << s.after;
    }
    EXPECT_TRUE(log.contains("downtown"));
    // The list does not start over once its last sentence has been cleared.
    seconds(5);
    EXPECT_EQ(text->text, "");
}

TEST_F(TypewriterTest, AnEmptyListOnlyClearsAndAnEmptyMessageShowsOneBlankFor2point2Seconds) {
    type({});
    EXPECT_EQ(text->text, "");
    seconds(3);
    EXPECT_EQ(text->text, "");

    // An empty message still counts as one empty word, and each word is typed with a blank after
    // it, hence " ". It lasts 0.2 s for the word plus 2 s of pause, and the checks at 2.15 and
    // 2.25 s lie on either side of that.
    type({""});
    EXPECT_EQ(text->text, " ");
    seconds(2.15f);
    EXPECT_EQ(text->text, " ");
    seconds(0.1f);
    EXPECT_EQ(text->text, "");
}

TEST_F(TypewriterTest, HiddenItStopsWhereItIsAndShownAgainItDoesNotRestart) {
    type({"one two three"});
    // Words come at 0, 0.2 and 0.4 s, so hiding at 0.25 s falls between the second and the third.
    seconds(0.25f);
    EXPECT_EQ(text->text, "one two ");
    typist->object().hide();
    seconds(1);
    typist->object().show();
    // The whole message takes 3 x 0.2 + 2 = 2.6 s, so after 3 s a typist that had resumed or
    // restarted would have cleared the text already.
    seconds(3);
    EXPECT_EQ(text->text, "one two ");
}

// ---- tutorial hand ----

TEST_F(PresentationItemsTest, TheHandGlidesToWhereTheTargetIsAndJumpsBackEvery4point1Seconds) {
    sky::SceneObject& target = make("Joystick");
    target.setPosition({100, 50, 0});
    sky::SceneObject& hand = make("Hand");
    hand.setPosition({10, 10, 0});
    auto& h = hand.add<HandAnimation>();
    h.target = target;
    engine.tick(kFrame);
    // The first frame records where the hand stands as the place each later glide starts from.
    EXPECT_EQ(h.startingPostion, sky::Vec3(10, 10, 0));
    seconds(0.08f);
    EXPECT_EQ(hand.position(), sky::Vec3(10, 10, 0));  // resting at the start for 0.1 s
    seconds(1.0f);
    EXPECT_GT(hand.position().x, 80);  // ease-out: most of the way in the first second
    EXPECT_LT(hand.position().x, 100);
    // This brings the time to 3.58 s, when the glide has arrived and the jump back at 4.1 s is
    // still to come.
    seconds(2.5f);
    EXPECT_NEAR(hand.position().x, 100, 1e-3);
    target.setPosition({200, 50, 0});  // the next glide heads for the new place
    // The exact sum is 4.18 s, inside the 0.1 s rest that opens the second round, so the hand is
    // at x 10 and not yet moving.
    seconds(0.6f);                     // 4.1 s: back at the start
    EXPECT_NEAR(hand.position().x, 10, 1e-3);
    seconds(3.3f);
    EXPECT_NEAR(hand.position().x, 200, 1e-3);
    hand.hide();
    hand.show();
    // A loop that had survived the hiding would have jumped back to x 10 at 8.2 s, well within
    // this wait.
    seconds(5);
    EXPECT_NEAR(hand.position().x, 200, 1e-3);  // stopped for good
}

// ---- collected items and reward slider ----

class CollectedItemsTest : public PresentationItemsTest {
protected:
    GarbageItems_UI* panel = nullptr;
    sky::Image* picture = nullptr;
    sky::Text* description = nullptr;
    sky::AnimationPlayer* pictureAnimation = nullptr;
    sky::SceneObject *collector = nullptr, *slider = nullptr, *marker = nullptr;

    // Everything is wired before the closing tick, so the panel goes through its first frame with
    // all its references set.
    void SetUp() override {
        PresentationItemsTest::SetUp();
        collector = &make("Collector");
        panel = &collector->add<GarbageItems_UI>();
        picture = &make("Picture", collector).add<sky::Image>();
        // A dark grey tint makes the later change to white visible.
        picture->color = sky::Color{0.3f, 0.3f, 0.3f, 1};
        description = &make("Description", collector).add<sky::Text>();
        pictureAnimation = &make("PictureAnimation", collector).add<sky::AnimationPlayer>();
        pictureAnimation->clips = {sky::AnimationClip{"Spin", 1, true, 1, {}, {}}};
        slider = &make("Slider", collector);
        marker = &make("Unlocked", collector);
        marker->hide();
        panel->itemContainer_image = *picture;
        panel->item_text = *description;
        panel->defaultItem_Image = "question_mark";
        panel->itemContainer_Animation = *pictureAnimation;
        panel->Collector_UI = *collector;
        panel->gameSlider_UI = *slider;
        panel->itemUnlockSprite = *marker;
        // The test's item is handed no panel directly; the registry holds the one it is expected
        // to update.
        registry->_garbageItemUIScript = *panel;
        engine.tick(kFrame);
    }
};

TEST_F(CollectedItemsTest, FindingAnItemRevealsItAndGivesItToTheHeroAndTheDefaultKeepsItsName) {
    sky::SceneObject& hero = make("Hero");
    auto& inventory = hero.add<sky::ItemManager>();
    auto& item = make("GoldenBadge").add<GarbageItemContainer>();
    item.itemSprite = "badge";
    item.itemDiscription = "A police badge lost in the alley";
    item.itemName = "Badge";
    item._HeroItemManager = inventory;
    item._ItemRefenrce = sky::InventoryItem{7, "Badge", 1};
    // Without this, the later check that the reveal stops the animation would also pass if it had
    // never run.
    ASSERT_TRUE(pictureAnimation->isPlaying());

    item.UpdateReward();
    EXPECT_EQ(picture->sprite, "badge");
    EXPECT_EQ(description->text, "A police badge lost in the alley");
    EXPECT_EQ(panel->itemName, "Badge");
    EXPECT_TRUE(marker->shownSelf());
    EXPECT_FALSE(pictureAnimation->isPlaying());
    EXPECT_EQ(picture->color, (sky::Color{1, 1, 1, 1}));
    EXPECT_EQ(inventory.amountOf(7), 1);

    // The tint is changed by hand so that the checks below can show that going back to the default
    // picture leaves colour, item name and the stopped animation alone, while picture, text and
    // marker do change.
    picture->color = sky::Color{0.5f, 0, 0, 1};
    panel->DefualtGarbageItem_UI();
    EXPECT_EQ(picture->sprite, "question_mark");
    EXPECT_EQ(description->text, "- Click on Question Mark to Find Unique Item.");
    EXPECT_FALSE(marker->shownSelf());
    EXPECT_EQ(panel->itemName, "Badge");
    EXPECT_FALSE(pictureAnimation->isPlaying());
    EXPECT_EQ(picture->color, (sky::Color{0.5f, 0, 0, 1}));
}

TEST_F(CollectedItemsTest, BackAndInventoryBothReturnToTheGameAndTheSliderDialogOpensAndCloses) {
    collector->show();
    hud->hide();
    panel->BackButton_OnClick();
    EXPECT_FALSE(collector->shownSelf());
    EXPECT_TRUE(hud->shownSelf());

    // Both objects are put back first, so that the second button has to do the switching itself.
    collector->show();
    hud->hide();
    panel->OpenHeroInventory();
    EXPECT_FALSE(collector->shownSelf());
    EXPECT_TRUE(hud->shownSelf());

    // The collector, the slider's parent, is hidden by now, so `shownSelf` here reports the
    // slider's own switch and not whether it can be seen.
    panel->OpenSlidingDialog();
    EXPECT_TRUE(slider->shownSelf());
    panel->CloseSlidingDialog();
    EXPECT_FALSE(slider->shownSelf());
}

class RewardSliderTest : public CollectedItemsTest {
protected:
    SliderArrow* arrow = nullptr;
    sky::AnimationPlayer* sweep = nullptr;
    sky::BoxCollider2D* box = nullptr;
    sky::Text* result = nullptr;
    // Counts how often the reward event reaches this fixture.
    int rewards = 0;

    void SetUp() override {
        CollectedItemsTest::SetUp();
        sky::SceneObject& a = make("Arrow", slider);
        sweep = &a.add<sky::AnimationPlayer>();
        sweep->clips = {sky::AnimationClip{"SliderAnimation", 1, true, 1, {}, {}}};
        box = &a.add<sky::BoxCollider2D>();
        result = &make("Result", slider).add<sky::Text>();
        result->setEnabled(false);
        arrow = &a.add<SliderArrow>();
        arrow->_garabageItem_UI = *panel;
        arrow->sliderAnimation = *sweep;
        arrow->arrowCllider = *box;
        arrow->resultArrow = *result;
        // The zones are 20 wide and centred on x 100 and x -100, so an arrow stopped at x 0 lies
        // between them.
        zone("Green", "greenstop", {100, 0, 0});
        zone("Red", "redstop", {-100, 0, 0});
        // The event belongs to the class and not to one arrow, so it is shared by whatever
        // subscribes. The lambda captures the fixture, which must be alive whenever the event is
        // raised.
        SliderArrow::_OnGetReward.subscribe([this] { ++rewards; });
        engine.tick(kFrame);
    }
    void zone(const std::string& name, const std::string& tag, sky::Vec3 at) {
        sky::SceneObject& z = make(name, slider);
        z.setTag(tag);
        z.setPosition(at);
        z.add<sky::BoxCollider2D>().size = {20, 20};
    }
    // The arrow has to be moved before the stop, since the zone it rests on decides the result.
    // That result is read only after further frames, so callers follow this with `seconds`.
    void stopOn(sky::Vec3 at) {
        arrow->object().setPosition(at);
        arrow->StopTheSlider();
    }
};

TEST_F(RewardSliderTest, RedShowsTryAgainForTwoSecondsThenTheArrowSweepsAgain) {
    EXPECT_FALSE(box->enabled());
    stopOn({-100, 0, 0});
    // The stop holds the clip by setting its speed to 0, and the sweep goes on when the speed
    // returns to 1.
    EXPECT_EQ(sweep->speed("SliderAnimation"), 0);
    seconds(0.1f);
    EXPECT_TRUE(result->enabled());
    EXPECT_EQ(result->text, "Try Again");
    EXPECT_EQ(result->color, (sky::Color{1, 0, 0, 1}));
    // The colour word and the zone's tag are logged with nothing between them: "red" and
    // "redstop".
    EXPECT_TRUE(log.contains("redredstop"));
    // Together with the 0.1 s above this makes 2.1 s, just past the two seconds of the message.
    seconds(2);
    EXPECT_EQ(sweep->speed("SliderAnimation"), 1);
    EXPECT_FALSE(result->enabled());
    EXPECT_FALSE(box->enabled());
    EXPECT_TRUE(slider->shownSelf());
    EXPECT_EQ(rewards, 0);
}

TEST_F(RewardSliderTest, GreenShowsWellDoneThenClosesTheDialogAndRaisesTheRewardOnce) {
    stopOn({100, 0, 0});
    seconds(0.1f);
    EXPECT_EQ(result->text, "Well Done");
    EXPECT_EQ(result->color, (sky::Color{0, 1, 0, 1}));
    EXPECT_TRUE(log.contains("greengreenstop"));
    seconds(2.1f);
    EXPECT_FALSE(slider->shownSelf());
    EXPECT_EQ(rewards, 1);
    // More time passes to show that one stop raises the event once and not again after the dialog
    // has closed.
    seconds(3);
    EXPECT_EQ(rewards, 1);
}

TEST_F(RewardSliderTest, AStopOnNeitherZoneShowsNothingAndWithoutListenersGreenStillCloses) {
    stopOn({0, 0, 0});
    seconds(2.1f);
    EXPECT_FALSE(result->enabled());
    EXPECT_EQ(sweep->speed("SliderAnimation"), 1);

    // This removes the fixture's own counter too, so `rewards` stays at 0 although the green stop
    // runs its course and closes the dialog.
    SliderArrow::_OnGetReward.clear();
    stopOn({100, 0, 0});
    seconds(2.2f);
    EXPECT_FALSE(slider->shownSelf());
    EXPECT_EQ(rewards, 0);
}

TEST_F(RewardSliderTest, AGreenStopPaysTheItemBonusOnceIntoTheSavedCashAndTheHud) {
    sky::Text& hudCash = make("Cash", hud).add<sky::Text>();
    registry->cash_Text = hudCash;
    ItemBonus& bonus = make("ItemBonus").add<ItemBonus>();
    bonus.itemsPanel = *panel;
    sky::Prefs::setInt("cash", 100);
    panel->UpdateItems_OnUI("badge", "A badge", "Badge");
    // The same item is rewarded twice, but the bonus of 25 is paid the first time only: 100 + 25 =
    // 125. Each green stop closes the dialog, so it is shown again before the next.
    for (int round = 0; round < 2; ++round) {
        slider->show();
        stopOn({100, 0, 0});
        seconds(2.2f);
    }
    EXPECT_EQ(rewards, 2);
    EXPECT_EQ(sky::Prefs::getInt("cash", 0), 125);
    EXPECT_EQ(hudCash.text, "$125");

    // A new item on the panel makes a bonus due again. Here 2147483640 + 25 would pass the largest
    // 32-bit int, so the sum is held at 2147483647.
    panel->UpdateItems_OnUI("key", "A key", "Key");
    sky::Prefs::setInt("cash", 2147483640);
    slider->show();
    stopOn({100, 0, 0});
    seconds(2.2f);
    EXPECT_EQ(sky::Prefs::getInt("cash", 0), 2147483647);  // saturates
    bonus.object().hide();  // no longer listening
    sky::Prefs::setInt("cash", 50);
    panel->UpdateItems_OnUI("map", "A map", "Map");
    slider->show();
    stopOn({100, 0, 0});
    seconds(2.2f);
    // Two rounds with the badge and one each with the key and the map make four events. The last
    // leaves the cash at 50, because the hidden bonus has given up its subscription and only the
    // fixture's counter still listens.
    EXPECT_EQ(rewards, 4);
    EXPECT_EQ(sky::Prefs::getInt("cash", 0), 50);
    EXPECT_EQ(SliderArrow::_OnGetReward.listenerCount(), 1u);
}

}  // namespace
