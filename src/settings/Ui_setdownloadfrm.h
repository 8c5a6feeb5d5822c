#pragma once

// The update settings dialog: how and where the outside updater looks for
// a new version, and its schedule. It starts the updater on request, or
// two minutes after it was made when the schedule says an update is due.

#include "settings/UpdateSettings.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TImButton;
class TValidEdit;
class TYbBackImage;

class TSetDownloadForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int TickMs = 1000;
    // Ticks of secondTimer before a scheduled update starts.
    static constexpr int TicksBeforeUpdate = 120;

    // Starts a program without waiting for it; false when it cannot start.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

    // mainWindow: its handle is the updater's parameter.
    explicit TSetDownloadForm(QWidget* mainWindow, UpdateSettings settings = UpdateSettings());

    // Test hooks: the program starter and today's date.
    void setLauncher(Launcher launcher) { launch_ = std::move(launcher); }
    void setToday(std::function<QDate()> today) { today_ = std::move(today); }

    void loadSettings();
    void OKImButtonClick();
    void CancleImButtonClick();
    void GetIESetImButtonClick();
    void btnUpdateNowClick();
    void secondTimerTimer();
    int ticks() const { return ticks_; }

    TYbBackImage* BkImage;
    QLabel* Label_Title;
    QCheckBox* chkUseUpdate;
    QLabel* lblUpdateType;
    QRadioButton* radStart;
    QRadioButton* radWeek;
    QRadioButton* radMonth;
    QLabel* lblServerURL;
    QLineEdit* edtServerURL;
    QLabel* lblServerPort;
    TValidEdit* edtServerPort;
    QCheckBox* chkUseProxy;
    QLabel* lblProxyURL;
    QLineEdit* edtProxyURL;
    QLabel* lblProxyPort;
    TValidEdit* edtProxyPort;
    QCheckBox* chkLoginCheck;
    QLabel* lblProxyUsername;
    QLineEdit* edtProxyUsername;
    QLabel* lblProxyPassword;
    QLineEdit* edtProxyPassword;
    TImButton* btnUpdateNow;
    TImButton* GetIESetImButton;
    TImButton* OKImButton;
    TImButton* CancleImButton;
    QTimer secondTimer;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    // The server, proxy and login fields as the three check boxes allow.
    void updateEnabling();
    UpdateConfig fromControls() const;
    // Starts the configured updater; a missing or failing one is told.
    void startUpdater(bool byUser);

    UpdateSettings settings_;
    QWidget* mainWindow_;
    Launcher launch_;
    std::function<QDate()> today_;
    int ticks_ = 0;
};
