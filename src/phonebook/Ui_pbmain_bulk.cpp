// The phonebook window's bulk work: deleting the chosen contacts, and copy,
// cut and paste between the folders. Each contact is one request of the
// card client and the next is asked from its completion, under the copy
// progress (for more than two contacts), whose cancel stops the run
// between two contacts; so does a card that goes while the run touches
// the SIM.

#include "phonebook/Ui_pbmain.h"

#include "app/Ui_messagebox.h"
#include "business/PbRecords.h"
#include "business/TBL_pb.h"
#include "config/ResStringManager.h"
#include "phonebook/Ui_pbcopytips.h"

#include <QPointer>
#include <QTreeView>

#include <utility>

namespace {
// What a run writes, as the records are now: a removal during the run
// frees the store's copy.
std::vector<MEC_CONTACT_RECORD> copiesOf(const std::vector<const MEC_CONTACT_RECORD*>& contacts)
{
    std::vector<MEC_CONTACT_RECORD> copies;
    copies.reserve(contacts.size());
    for (const MEC_CONTACT_RECORD* contact : contacts)
        copies.push_back(*contact);
    return copies;
}
} // namespace

void TFrmContacts::beginBulk(std::size_t count, const char* tipKey, bool progressNow)
{
    bulkRunning_ = true;
    cardWentDuringBulk_ = false;
    if (count > 2 && progressNow)
        showBulkProgress(tipKey);
    else
        setBulkWork(true);
}

void TFrmContacts::setBulkWork(bool running)
{
    // The main window hears each change once, however the progress window
    // came (at once, or after a question).
    if (running == bulkWorkTold_)
        return;
    bulkWorkTold_ = running;
    host_.setBulkWork(running);
}

void TFrmContacts::showBulkProgress(const char* tipKey)
{
    copyProgress_ = std::make_unique<PbCopyProgress>(host_.mainWindow(), langText(tipKey),
                                                     [this](bool running) { setBulkWork(running); });
}

bool TFrmContacts::bulkStep(int percent, bool cardBound)
{
    if (copyProgress_)
        copyProgress_->setProgress(percent);
    // The list shows the store as it is now: its rows must not point at a
    // removed contact while the window paints between two steps.
    RefreshFolder();
    if (copyProgress_ && copyProgress_->cancelled())
        return false;
    return !(cardBound && cardWentDuringBulk_);
}

void TFrmContacts::endBulk()
{
    if (copyProgress_)
        copyProgress_.reset();
    else
        setBulkWork(false);
    bulkRunning_ = false;
    if (const std::optional<int> state = std::exchange(stateAfterBulk_, std::nullopt))
        CardStateChanged(*state);
}

void TFrmContacts::BtDeleteContactClick()
{
    if (bulkRunning_)
        return;
    const auto contacts = checkedContacts();
    if (contacts.empty())
        return;
    Ask(host_.mainWindow(), langText("STR_PB_STRING_NAME_DEL_CONFIRM"), MsgIcon::QuestionYesNo,
        [window = QPointer<TFrmContacts>(this), contacts](bool confirmed) {
            // The list may have been read again while the question was up:
            // only the contacts asked about go, and only when no run began.
            if (window && confirmed && !window->bulkRunning_ && window->checkedContacts() == contacts)
                window->deleteContacts(contacts);
        });
}

void TFrmContacts::deleteContacts(const std::vector<const MEC_CONTACT_RECORD*>& contacts)
{
    removing_ = contacts;
    beginBulk(contacts.size(), "STR_PB_STRING_NAME_DELTIPS");
    removal_.start(
        copiesOf(contacts),
        [this](std::size_t position, const PbWrite& removal) {
            // What is removed must not stay in the clipboard; only the
            // address is compared, the record itself is gone.
            if (removal.code == pbresult::Ok)
                std::erase(clipboard_, removing_[position]);
            const int percent = static_cast<int>((position + 1) * 100 / removing_.size());
            return bulkStep(percent, removal.record.storage != pbstorage::Pc);
        },
        [this] {
            removing_.clear();
            if (clipboard_.empty())
                clipboardMode_ = Empty;
            endBulk();
            RefreshFolder();
        });
}

void TFrmContacts::MICopyClick()
{
    const auto contacts = checkedContacts();
    if (contacts.empty())
        return;
    clipboard_ = contacts;
    clipboardMode_ = Copy;
    updateCommands();
}

void TFrmContacts::MICutClick()
{
    const auto contacts = checkedContacts();
    if (contacts.empty())
        return;
    clipboard_ = contacts;
    clipboardMode_ = Cut;
    updateCommands();
}

void TFrmContacts::MIPasteClick()
{
    if (bulkRunning_ || clipboardMode_ == Empty || clipboard_.empty())
        return;
    const bool cut = clipboardMode_ == Cut;
    const std::size_t wanted = clipboard_.size();
    // A paste that touches the SIM stops when the card goes.
    const bool simInvolved = storage_ != pbstorage::Pc || clipboard_.front()->storage != pbstorage::Pc;
    const char* tipKey = cut ? "STR_PB_STRING_NAME_CUTTIPS" : "STR_PB_STRING_NAME_COPYTIPS";
    // PC contacts going to the SIM are asked about first: the question shows
    // alone, the progress window only once it is answered.
    const bool asksFirst = folderTag_ == PbPaste::SimRootTag && clipboard_.front()->storage == pbstorage::Pc;
    beginBulk(wanted, tipKey, !asksFirst);
    paste_.start(
        copiesOf(clipboard_), cut, folderTag_,
        [this, tipKey, wanted](PbPaste::Answer answered) {
            Ask(host_.mainWindow(), langText("STR_PB_STRING_NAME_CONTACTS_MOVE"), MsgIcon::QuestionYesNo,
                [window = QPointer<TFrmContacts>(this), tipKey, wanted, answered = std::move(answered)](bool yes) {
                    if (window && yes && wanted > 2)
                        window->showBulkProgress(tipKey);
                    answered(yes);
                });
        },
        [this, simInvolved](int percent) { return bulkStep(percent, simInvolved); },
        [this, cut, wanted](const PbPasteResult& result) {
            if (cut) {
                clipboard_.clear();
                clipboardMode_ = Empty;
            }
            endBulk();
            if (result.pasted > 0 || cut)
                RefreshFolder();
            const std::uint16_t code = result.lastCode;
            if (static_cast<std::size_t>(result.pasted) < wanted && !result.refused
                && (code == pbresult::PcFull || code == pbresult::CardFull || code == pbresult::SimFull)) {
                const std::uint8_t full = code == pbresult::PcFull     ? pbstorage::Pc
                                          : code == pbresult::CardFull ? pbstorage::Card
                                                                       : pbstorage::Sim;
                ShowMessage(host_.mainWindow(),
                            withText(langText("STR_PB_STRING_NAME_ERR_CONTACTS_IS_FULL"), storageLabel(full)),
                            MsgIcon::Warning);
            }
            showCounts();
            updateCommands();
        });
}
