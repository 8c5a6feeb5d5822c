#pragma once

#include <QDialog>

class QLabel;
class TYbBackImage;
class TYbUrlLabel;

// The about box: product name, this software's version, the card's versions
// and IMEI. Any click closes it with result 1. The detail mode adds the
// internal versions for one opening. The card's lines are asked through the
// card client and show when the card answered; a box closed before gets
// nothing.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    static constexpr int Width = 380;
    static constexpr int Height = 210;

    // Sets every text and asks the card for the IMEI. The card's versions
    // are asked only when `mayAskCard` (mayReadCardVersions() of the main
    // window's state).
    TAboutBox(bool detailMode, bool mayAskCard, QWidget* parent = nullptr);

    bool detailMode() const { return detailMode_; }

    TYbBackImage* YbBackImage_Back;
    QLabel* LogoImage;
    QLabel* Label_ProductName;
    QLabel* Label_PCSoftwareVersionCaption;
    QLabel* Label_PCSoftwareVersion;
    QLabel* Label_PCSoftwareInterVersionCaption;
    QLabel* Label_PCSoftwareInterVersion;
    QLabel* Label_BoardSoftwareVersionCaption;
    QLabel* Label_BoardSoftwareVersion;
    QLabel* Label_BoardSoftwareInterVersionCaption;
    QLabel* Label_BoardSoftwareInterVersion;
    QLabel* Label_HardwareVersionCaption;
    QLabel* Label_HardwareVersion;
    QLabel* Label_IMEI;
    QLabel* Label_IMEINumber;
    QLabel* Label_Copyright;
    TYbUrlLabel* YbUrlLabel_HomePage;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setTexts();
    void readImei();
    void readCardVersions();
    void layoutRows();
    void applySkin();

    bool detailMode_;
};
