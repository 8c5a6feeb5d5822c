#pragma once

// How the services page's check boxes pull each other while the user edits:
// unconditional forwarding takes the place of the other reasons; barring of
// all outgoing calls covers the international ones, barring of
// international calls covers the one except home, barring of all incoming
// calls covers the one when roaming. Pure: the page copies its controls in
// and back.

#include "services/SupplementarySettings.h"

#include <array>

namespace servicerules {

struct ReasonView {
    bool checked = false;
    bool enabled = false;
    QString number;
};
using ReasonViews = std::array<ReasonView, SupplementarySettings::ReasonCount>;

struct FacilityView {
    bool checked = false;
    bool enabled = false;
};
using FacilityViews = std::array<FacilityView, SupplementarySettings::FacilityCount>;

// The stored states: a reason shows its state and is editable once read;
// an active unconditional forwarding holds the others.
ReasonViews storedForwarding(const SupplementarySettings& settings);
// The user clicked a reason's box, which now shows views[reason].checked.
void forwardingClicked(int reason, ReasonViews& views, const SupplementarySettings& settings);

FacilityViews storedBarring(const SupplementarySettings& settings);
void barringClicked(int facility, FacilityViews& views, const SupplementarySettings& settings);

}  // namespace servicerules
