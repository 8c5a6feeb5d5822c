/*
 * Skins widgets from a PNG sheet and a matching INI file whose sections name rectangles on the
 * sheet and colors. selectSheet loads one sheet and its INI. apply then chooses what to read from
 * the control's exact class name: picture lists, a window background, text and background colors,
 * edit bases, link colors, or pictures and font colors. A single process-wide manager and its
 * state are held by the free functions. Once selectSkinSheet fails, applySkinTo does nothing until
 * createSkinManager or destroySkinManager resets the state.
 */
#include "skin/FaceManager.h"

#include "platform/DataPaths.h"
#include "skin/PngSheet.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImageList.h"
#include "widgets/TImButton.h"
#include "widgets/TImImage.h"
#include "widgets/TYbUrlLabel.h"

#include <QMetaObject>
#include <QWidget>

#include <cstdio>

namespace {
// Skin values are read with a 100-byte buffer: at most 99 characters.
constexpr int kValueBuffer = 100;

// Only MainSheet maps to the main sheet; selectSheet rejects other unknown kinds before this is
// reached.
QString sheetName(int kind)
{
    return kind == FaceManager::MainSheet ? QStringLiteral("Main_RIDE") : QStringLiteral("Others_RIDE");
}

void setColor(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    QPalette pal = widget->palette();
    pal.setColor(role, color);
    widget->setPalette(pal);
}
} // namespace

// Matches the exact class name only, so a subclass of QLabel is not a "QLabel" here. Null gives
// false.
bool FaceManager::isClass(const QObject* object, const char* className)
{
    return object && qstrcmp(object->metaObject()->className(), className) == 0;
}

// The low byte is red, the next is green and the third is blue; higher bits are ignored. For
// example, 255 gives pure red.
QColor FaceManager::fromColorNumber(long value)
{
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

bool FaceManager::selectSheet(int kind)
{
    // The old sheet and INI are dropped first, so a failed selection leaves neither behind.
    // enabled must be exactly 1.
    sheetKind = kind;
    sheet_ = QImage();
    ini_.reset();
    if (enabled != 1 || (kind != MainSheet && kind != OthersSheet))
        return false;
    const QString base = DataPaths::current().resource(QStringLiteral("resource/image/Default/") + sheetName(kind));
    pngPath = base + QStringLiteral(".png");
    sheet_ = PngSheet::load(pngPath);
    if (sheet_.isNull())
        return false;
    // The INI is opened only once the PNG has loaded.
    iniPath = base + QStringLiteral(".ini");
    ini_ = std::make_unique<ProfileReader>(iniPath);
    return true;
}

QString FaceManager::readValue(const QString& section, const QString& key) const
{
    if (!ini_ || iniPath.isEmpty())
        return {};
    return ini_->readString(section, key, QString(), kValueBuffer);
}

std::optional<QImage> FaceManager::readPicture(const QString& section, const QString& key) const
{
    const QByteArray value = readValue(section, key).toLatin1();
    if (value.isEmpty() || sheet_.isNull())
        return std::nullopt;
    int left = 0, top = 0, width = 0, height = 0;
    // The value must start with four integers, "left,top,width,height". A negative origin or a
    // size of zero or less gives no picture.
    if (std::sscanf(value.constData(), "%d,%d,%d,%d", &left, &top, &width, &height) != 4)
        return std::nullopt;
    if (left < 0 || top < 0 || width <= 0 || height <= 0)
        return std::nullopt;
    // A rectangle reaching past the sheet is cut at its edge, so a wild value
    // cannot make a huge picture.
    const QRect source = QRect(left, top, width, height).intersected(sheet_.rect());
    if (source.isEmpty())
        return std::nullopt;
    return sheet_.copy(source);
}

std::optional<QColor> FaceManager::readColor(const QString& section, const QString& key) const
{
    const QByteArray value = readValue(section, key).toLatin1();
    long number = 0;
    // %ld reads only the leading number, so "255abc" gives 255.
    if (value.isEmpty() || std::sscanf(value.constData(), "%ld", &number) != 1)
        return std::nullopt;
    return fromColorNumber(number);
}

void FaceManager::applyImageList(QObject* control, const QString& section) const
{
    // The cast relies on apply having matched the class name. The list is cleared first, so
    // applying again does not duplicate entries.
    auto* list = static_cast<TImageList*>(control);
    list->clear();
    // Image0, Image1, … are read until the first key that is missing or invalid, so a gap ends the
    // list.
    for (int n = 0;; ++n) {
        const auto picture = readPicture(section, QStringLiteral("Image%1").arg(n));
        if (!picture)
            break;
        list->add(*picture);
    }
}

void FaceManager::applyColors(QWidget* widget, const QString& section, QPalette::ColorRole text,
                              QPalette::ColorRole back) const
{
    if (const auto color = readColor(section, QStringLiteral("Color")))
        setColor(widget, text, *color);
    if (back == QPalette::NoRole)
        return;
    // Back Color also turns on autofill, so the widget actually paints the background.
    if (const auto color = readColor(section, QStringLiteral("Back Color"))) {
        setColor(widget, back, *color);
        widget->setAutoFillBackground(true);
    }
}

void FaceManager::applyPictures(QObject* control, const QString& section) const
{
    const auto picture = readPicture(section, QStringLiteral("Image"));
    if (picture) {
        // PictureWidget subclasses match through qobject_cast. TImButton and TImImage must match
        // exactly, and TImImage also takes its pushed and hot pictures.
        if (auto* pictureWidget = qobject_cast<PictureWidget*>(control))
            pictureWidget->setPicture(*picture);
        else if (isClass(control, "TImButton"))
            static_cast<TImButton*>(control)->setPicture(*picture);
        else if (isClass(control, "TImImage")) {
            auto* image = static_cast<TImImage*>(control);
            image->setPicture(*picture);
            if (const auto pushed = readPicture(section, QStringLiteral("Image Pushed")))
                image->setPushedPicture(*pushed);
            if (const auto hot = readPicture(section, QStringLiteral("Image Hot")))
                image->setHotPicture(*hot);
        }
    }
    // A button's font colors are applied even when the section has no Image.
    if (isClass(control, "TImButton")) {
        auto* button = static_cast<TImButton*>(control);
        if (const auto color = readColor(section, QStringLiteral("Color")))
            button->setFontColor(*color);
        if (const auto color = readColor(section, QStringLiteral("Hot Color")))
            button->setHotFontColor(*color);
    }
}

void FaceManager::apply(QObject* control, const QString& section) const
{
    if (!control)
        return;
    // The order matters. Picture lists come first. Top-level windows whose direct base is QWidget
    // or QDialog take only Back Color. Anything unmatched falls through to applyPictures.
    if (isClass(control, "TImageList")) {
        applyImageList(control, section);
        return;
    }
    auto* widget = qobject_cast<QWidget*>(control);
    const QMetaObject* parentClass = control->metaObject()->superClass();
    if (widget && widget->isWindow() && parentClass
        && (qstrcmp(parentClass->className(), "QWidget") == 0
            || qstrcmp(parentClass->className(), "QDialog") == 0)) {
        if (const auto color = readColor(section, QStringLiteral("Back Color"))) {
            setColor(widget, QPalette::Window, *color);
            widget->setAutoFillBackground(true);
        }
        return;
    }
    if (isClass(control, "QRadioButton") || isClass(control, "QCheckBox") || isClass(control, "QLabel")
        || isClass(control, "QGroupBox")) {
        applyColors(widget, section, QPalette::WindowText, QPalette::Window);
        return;
    }
    if (isClass(control, "QLineEdit") || isClass(control, "TValidEdit")) {
        // For line edits, Color sets the field background (Base), not the text color.
        if (const auto color = readColor(section, QStringLiteral("Color")))
            setColor(widget, QPalette::Base, *color);
        return;
    }
    if (isClass(control, "TYbUrlLabel")) {
        auto* link = static_cast<TYbUrlLabel*>(control);
        if (const auto color = readColor(section, QStringLiteral("Color")))
            link->setLinkColor(*color);
        if (const auto color = readColor(section, QStringLiteral("Hot Color")))
            link->setHotColor(*color);
        return;
    }
    if (isClass(control, "QTextEdit") || isClass(control, "QPlainTextEdit")) {
        applyColors(widget, section, QPalette::Text, QPalette::NoRole);
        return;
    }
    applyPictures(control, section);
}

// --- the process-wide manager --------------------------------------------

namespace {
// The function-local statics are created on first use and live until the process ends.
std::unique_ptr<FaceManager>& manager()
{
    static std::unique_ptr<FaceManager> m;
    return m;
}
SkinState& state()
{
    static SkinState s = SkinNone;
    return s;
}
} // namespace

void createSkinManager()
{
    manager() = std::make_unique<FaceManager>();
    state() = SkinReady;
}

void enableSkinManager(int value)
{
    if (manager())
        manager()->enabled = value;
}

bool selectSkinSheet(int kind)
{
    // A missing manager also marks the state as failed.
    if (!manager() || !manager()->selectSheet(kind)) {
        state() = SkinFailed;
        return false;
    }
    return true;
}

void applySkinTo(QObject* control, const char* section)
{
    if (!manager() || state() == SkinFailed)
        return;
    manager()->apply(control, QString::fromLatin1(section));
}

void destroySkinManager()
{
    manager().reset();
    state() = SkinNone;
}

SkinState currentSkinState()
{
    return state();
}

FaceManager* skinManager()
{
    return manager().get();
}

// owned_ is set only when no manager existed, so only then does the destructor remove it. An
// existing manager is reused and left switched to the Others sheet.
ScopedOthersSkin::ScopedOthersSkin() : owned_(!manager())
{
    if (owned_) {
        createSkinManager();
        // enabled is set to 1 because selectSheet refuses any other value.
        enableSkinManager(1);
    }
    selectSkinSheet(FaceManager::OthersSheet);
}

ScopedOthersSkin::~ScopedOthersSkin()
{
    if (owned_)
        destroySkinManager();
}
