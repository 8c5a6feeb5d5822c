#pragma once

#include <QWidget>

class QLabel;
class TImage;
class TYbUrlLabel;

// The start screen: shown while the windows are created and the card is
// first contacted; closed by the main window after 10 s or when the SIM
// asks for its PIN or PUK. It has no logic of its own.
class TStartForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 388;
    static constexpr int Height = 242;

    explicit TStartForm(QWidget* parent = nullptr);

    TImage* Image1; // top picture
    TImage* Image3; // middle picture
    TImage* Image2; // bottom picture
    QWidget* Animate_Back;
    QLabel* Label_ProductName;
    QLabel* Label_PCSoftwareVersionCaption;
    QLabel* Label_PCSoftwareVersion;
    QLabel* Label_Copyright;
    QLabel* Label_Init;
    TYbUrlLabel* YbUrlLabel_HomePage;

private:
    void applySkin();
    void setTexts();
};
