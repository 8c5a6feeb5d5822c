#pragma once

#include "dataconn/DialProfile.h"

#include <QWidget>

#include <functional>

class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class ProfileStore;
class TImButton;
class TYbBackImage;

// What the profile page needs of its surroundings; the main window is one.
struct ProfilePageHost {
    virtual ~ProfilePageHost() = default;
    // The main window's title area.
    virtual void setCaption(const QString& caption) = 0;
    // The settings menu marks the page shown (1: profiles) among its page
    // buttons.
    virtual void settingsPageShown(int page) = 0;
    // The card is in the state Ready.
    virtual bool cardReady() const = 0;
    // Gives the card the default profile's packet context (MEC_SetModemPara);
    // the outcome is not the page's concern.
    virtual void pushDefaultProfile(const DialProfile& profile) = 0;
};

// Test hook: when set, the page's add and edit dialogs are handed to the
// runner instead of running modally; it returns the dialog's result.
using ProfileDialogRunner = std::function<int(QDialog& dialog)>;
void setProfileDialogRunner(ProfileDialogRunner runner);

// The profile list page of the settings area: the names of "config.ran"
// (entry i is record i), the default profile's name, and the buttons that
// add, edit or view, delete and choose the default profile.
class TSet_netsub : public QWidget {
    Q_OBJECT
public:
    static constexpr int Left = 183;
    static constexpr int Top = 10;
    static constexpr int Width = 567;
    static constexpr int Height = 396;
    static constexpr int ProfilesPage = 1;

    // `host` may be null: then no caption is set and nothing reaches the card.
    explicit TSet_netsub(ProfileStore& store, ProfilePageHost* host = nullptr, QWidget* parent = nullptr);

    ProfileStore& store() { return store_; }
    // Hands the default profile to the card while it is Ready.
    void pushDefaultIfReady();

    TYbBackImage* BkImage;
    TYbBackImage* TitleImage;
    QLabel* Label_UserCFG;
    QLabel* Label_FileName;
    QListWidget* ListBoxFileName;
    QLabel* Label_Default;
    QLineEdit* Edit_Default;
    TImButton* AddButton;
    TImButton* EditButton;
    TImButton* DeleteButton;
    TImButton* DefaultButton;

    // Reads the list and the default again; runs whenever the page is shown.
    void FormShow();
    void ListBoxFileNameClick();
    void AddButtonClick();
    void EditButtonClick();
    void DeleteButtonClick();
    void DefaultButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The confirmed delete of the profile of this name.
    void deleteProfile(const QString& name);
    // Fills the list from "config.ran"; false (with the warning shown) when
    // the file cannot be read whole.
    bool readList();
    QString selectedName() const;
    bool hasSelection() const;
    // Hands the dialog to the test runner, or opens it; either way it is
    // deleted when done with.
    void runDialog(QDialog* dialog);
    void applySkin();

    ProfileStore& store_;
    ProfilePageHost* host_;
    bool damaged_ = false;
};
