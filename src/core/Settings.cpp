#include "core/Settings.h"

#include "core/SettingsKeys.h"

#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

namespace Settings {

std::optional<QRect> windowRect()
{
    const QSettings settings;
    const QVariant left = settings.value(SettingsKeys::windowRectLeft(), QVariant());
    const QVariant top = settings.value(SettingsKeys::windowRectTop(), QVariant());
    const QVariant width = settings.value(SettingsKeys::windowRectWidth(), QVariant());
    const QVariant height = settings.value(SettingsKeys::windowRectHeight(), QVariant());
    if (left.isNull() || top.isNull() || width.isNull() || height.isNull())
        return std::nullopt;

    bool leftOk = false;
    bool topOk = false;
    bool widthOk = false;
    bool heightOk = false;
    const int x = left.toInt(&leftOk);
    const int y = top.toInt(&topOk);
    const int w = width.toInt(&widthOk);
    const int h = height.toInt(&heightOk);
    const auto inRange = [](int value) { return value >= -QWIDGETSIZE_MAX && value <= QWIDGETSIZE_MAX; };
    if (!leftOk || !topOk || !widthOk || !heightOk || !inRange(x) || !inRange(y) || w <= 0 || h <= 0
        || w > QWIDGETSIZE_MAX || h > QWIDGETSIZE_MAX)
        return std::nullopt;
    return QRect(x, y, w, h);
}

void setWindowRect(const QRect &rect)
{
    QSettings settings;
    settings.setValue(SettingsKeys::windowRectLeft(), rect.x());
    settings.setValue(SettingsKeys::windowRectTop(), rect.y());
    settings.setValue(SettingsKeys::windowRectWidth(), rect.width());
    settings.setValue(SettingsKeys::windowRectHeight(), rect.height());
}

int windowState()
{
    const QVariant stored = QSettings().value(SettingsKeys::windowState(), QVariant());
    return stored.isNull() ? 0 : stored.toInt();
}

void setWindowState(int stateBits)
{
    QSettings().setValue(SettingsKeys::windowState(), stateBits & ~int(Qt::WindowMinimized));
}

bool preventDynamicUpdates()
{
    return QSettings().value(SettingsKeys::preventDynamicUpdates(), false).toBool();
}

void setPreventDynamicUpdates(bool prevented)
{
    QSettings().setValue(SettingsKeys::preventDynamicUpdates(), prevented);
}

bool showAddressWidget()
{
    return QSettings().value(SettingsKeys::showAddressWidget(), false).toBool();
}

void setShowAddressWidget(bool show)
{
    QSettings().setValue(SettingsKeys::showAddressWidget(), show);
}

std::optional<double> zoom()
{
    const QVariant stored = QSettings().value(SettingsKeys::zoom(), QVariant());
    if (stored.isNull())
        return std::nullopt;
    return stored.toDouble();
}

void setZoom(double zoomFactor)
{
    QSettings().setValue(SettingsKeys::zoom(), zoomFactor);
}

QString exportPdfDirectory()
{
    return QSettings()
        .value(SettingsKeys::exportPdfDirectory(), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
        .toString();
}

void setExportPdfDirectory(const QString &folder)
{
    QSettings().setValue(SettingsKeys::exportPdfDirectory(), folder);
}

} // namespace Settings
