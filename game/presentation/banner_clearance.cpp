/*
 * Remembers where each listed object stood at start and, every late frame, puts it back there
 * before moving it out of the way of a visible banner. Without an ad manager the banner list stays
 * empty and the objects rest at their places.
 */
#include "game/presentation/banner_clearance.h"

#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "kits/ads/ad_mediation_manager.h"

namespace skyrook {

void BannerClearance::onStart() {
    placed_.clear();
    for (sky::Ref<sky::UiRect>& rect : keepClear) placed_.push_back(rect->anchoredPosition());
}

void BannerClearance::onLateFrame() {
    std::vector<sky::Rect> banners;
    if (const sky::AdMediationManager* ads = sky::AdMediationManager::current())
        for (const sky::BannerView& b : ads->state().banners)
            if (b.visible()) banners.push_back(b.canvasRect());
    for (size_t i = 0; i < keepClear.size() && i < placed_.size(); ++i) {
        sky::UiRect& rect = *keepClear[i];
        // Restoring first means the overlap is tested at the original place, so the shifts do not
        // add up from frame to frame.
        rect.setAnchoredPosition(placed_[i]);
        const sky::Rect at = rect.canvasRect();
        for (const sky::Rect& banner : banners) {
            if (!at.overlaps(banner)) continue;
            const bool bannerOnTop = banner.center().y > sky::canvasSize.y * 0.5f;
            const sky::Rect::Exits exits = at.exitsFrom(banner, gap);
            rect.setAnchoredPosition(placed_[i] + (bannerOnTop ? exits.down : exits.up));
        }
    }
}

void BannerClearance::describe(sky::Schema<BannerClearance>& s) {
    s.field("keepClear", &BannerClearance::keepClear).field("gap", &BannerClearance::gap);
}

}  // namespace skyrook
