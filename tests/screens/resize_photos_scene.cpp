// The photo resizer as it opens, with a folder of holiday snaps taken up and
// framed for passport-style prints, and with a picture turned and adjusted.
#include "photos/resize_photos.h"
#include "screens/scenes.h"
#include "shared/dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QRadioButton>
#include <QSlider>

namespace {

// A landscape snap: sky, sun, hills and a house.
QImage snap(int seed) {
    QImage img(1200, 900, QImage::Format_RGB32);
    // 11811 dots per metre is about 300 dpi (11811 x 0.0254), so the 1200 x 900 pixels measure 4 x
    // 3 inches.
    img.setDotsPerMeterX(11811);
    img.setDotsPerMeterY(11811);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 600);
    // Seeds 0, 1 and 2 give a red of 40, 60 and 80; from seed 11 on it would pass 255 and the
    // colour would be invalid.
    sky.setColorAt(0, QColor(40 + seed * 20, 110, 200));
    sky.setColorAt(1, QColor(200, 225, 250));
    p.fillRect(img.rect(), sky);
    // The gradient and the disc below share centre and radius and must move together: x is 900,
    // 700 or 500 for seeds 0 to 2.
    QRadialGradient sun(900 - seed * 200, 200, 90);
    sun.setColorAt(0, QColor(255, 250, 200));
    sun.setColorAt(1, QColor(255, 200, 60));
    p.setBrush(sun);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(900 - seed * 200, 200), 90, 90);
    p.setBrush(QColor(70, 140, 60));
    p.drawEllipse(QRectF(-300, 500, 1100, 700));
    p.setBrush(QColor(50, 115, 45));
    p.drawEllipse(QRectF(400, 560, 1200, 700));
    p.setBrush(QColor(190, 60, 50));
    p.drawRect(480, 520, 180, 140);
    p.setBrush(QColor(120, 40, 30));
    p.drawPolygon(QPolygonF({QPointF(460, 520), QPointF(570, 430), QPointF(680, 520)}));
    p.setBrush(QColor(250, 230, 150));
    p.drawRect(520, 560, 40, 40);
    return img;
}

}  // namespace

KELVORY_SCENE(resize_photos) {
    // The cast gives null both when no window opens and when it is of another type; the scene then
    // ends without a picture, which the program counts as failed.
    auto* w = qobject_cast<resize_photos*>(shots.open_tool(121));
    if (!w) return;
    shots.shoot(QStringLiteral("resize_photos_open"), w);

    // Each scratch() call makes a new folder, so the path is kept for all the snaps.
    const QString folder = shots.scratch() + QStringLiteral("/Holiday 2025");
    QDir().mkpath(folder);
    for (int i = 0; i < 3; ++i) snap(i).save(folder + QStringLiteral("/IMG_%1.JPG").arg(4201 + i), "jpeg", 92);
    {
        // The scripted answer is set before the press and lasts only for this block.
        dialogs::ScriptedDialogs dlg;
        dlg.answer_folder(folder);
        w->homebox_MouseDown(5, 5);
    }
    w->br()->click();
    w->zoom()->setValue(40);
    w->hor()->setValue(60);
    // With signals blocked the box shows its tick, but slots connected to it do not run.
    w->indexlist()->blockSignals(true);
    w->indexlist()->setChecked(true);
    w->indexlist()->blockSignals(false);
    w->pict_type()->segment(1)->click();
    shots.shoot(QStringLiteral("resize_photos_framed"), w);

    w->rang()->setText(QStringLiteral("90"));
    w->PushButton4()->click();
    w->bright()->setValue(24);
    w->contrast()->setValue(-18);
    w->touch()->setChecked(true);
    w->bs()->setText(QStringLiteral("12"));
    shots.shoot(QStringLiteral("resize_photos_turned"), w);
    w->close();
}
