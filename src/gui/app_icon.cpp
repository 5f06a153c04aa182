#include "gui/app_icon.h"

#include <QIconEngine>
#include <QPainter>

#include <memory>

// The resource lives in a static library: pull its registration in by name.
static void init_icon_resources() { Q_INIT_RESOURCE(icons); }

namespace {

QIcon icon_from_files()
{
    init_icon_resources();
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

// Decodes the PNGs when a size is first asked for: a window system that never
// draws the icon (or draws it after the window) costs the start nothing.
class FilesWhenDrawn : public QIconEngine {
public:
    FilesWhenDrawn() : made(std::make_shared<QIcon>()) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QIconEngine* clone() const override { return new FilesWhenDrawn(*this); }
    QString key() const override { return QStringLiteral("FilesWhenDrawn"); }
    void virtual_hook(int id, void* data) override
    {
        if (id == AvailableSizesHook) {
            auto& asked = *static_cast<AvailableSizesArgument*>(data);
            asked.sizes = icon().availableSizes(asked.mode, asked.state);
            return;
        }
        QIconEngine::virtual_hook(id, data);
    }

private:
    QIcon& icon() const
    {
        if (made->isNull())
            *made = icon_from_files();
        return *made;
    }
    std::shared_ptr<QIcon> made; // shared by the copies Qt makes of the icon
};

} // namespace

QIcon app_icon() { return QIcon(new FilesWhenDrawn); }
