/*
 * Turns repeated stream counts into a yes or no, timing each empty spell from the first call that
 * sees it.
 */
#include "programs/windows/pages_gone_watch.h"

namespace desktop {

bool PagesGoneWatch::pagesGone(size_t openStreams, Clock::time_point now) {
    if (openStreams > 0) {
        seenPage_ = true;
        emptySince_.reset();
        return false;
    }
    if (!seenPage_) return false;
    if (!emptySince_) emptySince_ = now;
    return now - *emptySince_ >= grace_;
}

}  // namespace desktop
