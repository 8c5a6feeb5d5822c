#include "app/DesktopSound.h"

#include <QApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include <memory>

namespace {

// The event sounds are wave files: QSoundEffect plays them straight to the
// audio device, without a media pipeline that a desktop may lack.
class DesktopSoundOutput final : public SoundOutput {
public:
    // The effect says it stopped from its own destructor: nobody hears it.
    ~DesktopSoundOutput() override
    {
        if (effect_)
            effect_->disconnect();
    }

    bool play(const QString& path) override
    {
        // A file that is not there or not a plain file is never handed on.
        const QFileInfo file(path);
        if (!file.isFile() || !file.isReadable())
            return false;
        // Made on first use: start-up pays nothing for sounds never played.
        if (!effect_) {
            effect_ = std::make_unique<QSoundEffect>();
            QObject::connect(effect_.get(), &QSoundEffect::playingChanged, [this] {
                if (!effect_->isPlaying() && playing_ && finished) {
                    playing_ = false;
                    finished(effect_->status() != QSoundEffect::Error);
                }
            });
        }
        effect_->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
        if (effect_->status() == QSoundEffect::Error)
            return false;
        playing_ = true;
        effect_->play();
        return true;
    }

    void stop() override
    {
        playing_ = false;
        if (effect_)
            effect_->stop();
    }

    void beep() override { QApplication::beep(); }

private:
    std::unique_ptr<QSoundEffect> effect_;
    bool playing_ = false;
};

} // namespace

std::unique_ptr<SoundOutput> makeDesktopSoundOutput()
{
    return std::make_unique<DesktopSoundOutput>();
}
