/*
 * Derives the checked and enabled state of the forwarding-reason and barring-facility boxes from
 * the stored settings, and updates them after a click. When a covering box is checked, it holds
 * the ones it covers: they are disabled, and unchecked unless the network already reports them
 * active. When it is unchecked, each covered box becomes editable again only if its state was
 * read.
 */
#include "services/ServiceRules.h"

namespace servicerules {
namespace {

using S = SupplementarySettings;

const S::Forwarding& stored(const SupplementarySettings& settings, int reason)
{
    return settings.forwarding(reason);
}

// A box the rule takes over: unusable, and unchecked unless the network
// has it on.
void holdReason(ReasonView& view, const S::Forwarding& inNetwork)
{
    // A reason the network reports active keeps its check and number, so the view still shows what
    // is in force.
    view.enabled = false;
    if (!inNetwork.active) {
        view.checked = false;
        view.number.clear();
    }
}

void holdFacility(FacilityView& view, const S::Barring& inNetwork)
{
    view.enabled = false;
    if (!inNetwork.active)
        view.checked = false;
}

FacilityView& at(FacilityViews& views, int facility)
{
    // No bounds check: facility must lie in 0 to FacilityCount - 1.
    return views[static_cast<std::size_t>(facility)];
}

}  // namespace

ReasonViews storedForwarding(const SupplementarySettings& settings)
{
    ReasonViews views;
    for (int reason = 0; reason < S::ReasonCount; ++reason) {
        const S::Forwarding& f = stored(settings, reason);
        views[static_cast<std::size_t>(reason)] = {f.active, f.read, f.number};
    }
    // An active unconditional forwarding holds every reason from Busy to the last. A reason that
    // could not be read is disabled anyway, since enabled comes from read.
    if (views[S::Unconditional].checked)
        for (int reason = S::Busy; reason < S::ReasonCount; ++reason)
            holdReason(views[static_cast<std::size_t>(reason)], stored(settings, reason));
    return views;
}

void forwardingClicked(int reason, ReasonViews& views, const SupplementarySettings& settings)
{
    ReasonView& clicked = views[static_cast<std::size_t>(reason)];
    // Unchecking a reason drops its number; checking it keeps whatever number is shown.
    if (!clicked.checked)
        clicked.number.clear();
    // Only clicks on the unconditional box affect other reasons.
    if (reason != S::Unconditional)
        return;
    for (int other = S::Busy; other < S::ReasonCount; ++other) {
        ReasonView& view = views[static_cast<std::size_t>(other)];
        if (clicked.checked)
            holdReason(view, stored(settings, other));
        else
            view.enabled = stored(settings, other).read;
    }
}

FacilityViews storedBarring(const SupplementarySettings& settings)
{
    FacilityViews views;
    for (int facility = 0; facility < S::FacilityCount; ++facility) {
        const S::Barring& b = settings.barring(facility);
        views[static_cast<std::size_t>(facility)] = {b.active, b.read};
    }
    // Stored states only disable the covered boxes and keep their checks as stored; with AO and OI
    // both checked, OX is disabled by both rules.
    if (at(views, S::AO).checked) {
        at(views, S::OI).enabled = false;
        at(views, S::OX).enabled = false;
    }
    if (at(views, S::OI).checked)
        at(views, S::OX).enabled = false;
    if (at(views, S::AI).checked)
        at(views, S::IR).enabled = false;
    return views;
}

void barringClicked(int facility, FacilityViews& views, const SupplementarySettings& settings)
{
    const bool checked = at(views, facility).checked;
    const auto wasRead = [&](int f) { return settings.barring(f).read; };
    switch (facility) {
    case S::AO:
        if (checked) {
            holdFacility(at(views, S::OI), settings.barring(S::OI));
            holdFacility(at(views, S::OX), settings.barring(S::OX));
        } else {
            // Example: unchecking AO while OI is still checked leaves OX disabled, since OI covers
            // it; with OI unchecked, OX is editable if it was read.
            at(views, S::OI).enabled = wasRead(S::OI);
            if (at(views, S::OI).checked)
                at(views, S::OX).enabled = false;
            else
                at(views, S::OX).enabled = wasRead(S::OX);
        }
        break;
    case S::OI:
        if (checked)
            holdFacility(at(views, S::OX), settings.barring(S::OX));
        else
            at(views, S::OX).enabled = wasRead(S::OX);
        break;
    case S::AI:
        if (checked)
            holdFacility(at(views, S::IR), settings.barring(S::IR));
        else
            at(views, S::IR).enabled = wasRead(S::IR);
        break;
    default:
        break;
    }
}

}  // namespace servicerules
