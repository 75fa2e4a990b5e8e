/*
 * Builds the confirmation window and carries out the deletion it offers. The App must exist before
 * the window is asked for. PushButton1_Action finds the data folder, hands it to
 * remove_installation, and reports the outcome through messages(). Both buttons end in close(),
 * which leads to closeEvent; there Event_Close lets the application quit once its last window has
 * gone. The replaceable message seam is one pointer shared by the whole program.
 */
#include "uninstall.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>

namespace uninstaller {

namespace {

class QtMessages : public MessageSeam {
public:
    void message(const QString& text) override {
        // exec() blocks until the box is dismissed, so PushButton1_Action goes on to close the
        // window after the user has answered.
        QMessageBox box(QApplication::activeWindow());
        box.setText(text);
        box.exec();
    }
};

// Null selects the Qt box in messages(). The seam is not owned, so whoever installs one must keep
// it alive until it is replaced.
MessageSeam* current = nullptr;

QPushButton* bold_button(const QString& caption, QWidget* parent, int x, int y, int w, int h) {
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(x, y, w, h);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

}  // namespace

MessageSeam& messages() {
    static QtMessages qt;
    return current ? *current : qt;
}

void set_messages(MessageSeam* seam) { current = seam; }

// QApplication keeps the reference to argc, so the caller's variable must outlive this object;
// main passes its own parameter.
App::App(int& argc, char** argv) : QApplication(argc, argv) {
    // Switched on when the window closes.
    setQuitOnLastWindowClosed(false);
}

QString app_data_folder(const QString& product_name) {
    // An empty name would yield the shared data location itself, which remove_installation would
    // then empty, so the name must never be empty.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + product_name;
}

QPixmap KelvorySmall() {
    static QPixmap cache;
    // A pixmap needs the application object, so the first call must come after App has been built.
    if (cache.isNull()) cache.load(QStringLiteral(":/uninstaller/KelvorySmall.png"));
    return cache;
}

uninstall::uninstall(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("uninstall"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(600, 400);

    canvas1_ = new QLabel(this);
    canvas1_->setObjectName(QStringLiteral("Canvas1"));
    // Centred in the initial width: 275 + 50 + 275 = 600. Positions are fixed, so the children
    // stay where they are when the window is resized.
    canvas1_->setGeometry(275, 22, 50, 50);
    canvas1_->setAttribute(Qt::WA_TranslucentBackground);
    canvas1_->setScaledContents(true);
    canvas1_->setFocusPolicy(Qt::NoFocus);
    push_button1_ = bold_button(QStringLiteral("YES"), this, 314, 221, 80, 44);
    push_button1_->setObjectName(QStringLiteral("PushButton1"));
    push_button2_ = bold_button(QStringLiteral("QUIT"), this, 207, 221, 80, 44);
    push_button2_->setObjectName(QStringLiteral("PushButton2"));
    uninstall_app_ = new QCheckBox(this);
    uninstall_app_->setObjectName(QStringLiteral("uninstall_app"));
    uninstall_app_->setGeometry(210, 119, 200, 20);
    {
        QFont f = uninstall_app_->font();
        f.setBold(true);
        uninstall_app_->setFont(f);
    }
    // Starts unticked, so pressing YES without a further choice deletes nothing.
    uninstall_app_->setChecked(false);
    setTabOrder(push_button1_, push_button2_);
    setTabOrder(push_button2_, uninstall_app_);

    connect(push_button1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(push_button2_, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    // Comes last because it writes to the label and the check box made above.
    Event_Open();
}

void uninstall::Event_Open() {
    // This name appears in the texts and also selects the folder to delete, so changing it changes
    // what is removed.
    actual_product_name = QStringLiteral("Kelvory");
    uninstall_app_->setText(QStringLiteral("Uninstall ") + actual_product_name);
    canvas1_->setPixmap(KelvorySmall());
    setWindowTitle(actual_product_name + QStringLiteral(" Unistaller"));
}

// Expects a folder or a link, as checked by PushButton1_Action. A settings file that cannot be
// deleted stops the work, leaving the rest of the folder in place.
QString uninstall::remove_installation(const QString& folder) {
    const QFileInfo info(folder);
    // Tested before any file path is built, because a path through the link would reach files in
    // its target.
    if (info.isSymLink()) {
        // A link in place of the folder: remove the link, never what it
        // points to.
        if (!QFile::remove(folder))
            return QStringLiteral("Unable to remove ") + QDir::toNativeSeparators(folder) + u'.';
        return {};
    }
    // Deleted singly ahead of the folder, so that a failure can name the file and give the
    // system's reason.
    for (const char* name : {"defaults.txt", "pref.txt"}) {
        const QString file = folder + u'/' + QLatin1String(name);
        const QFileInfo f(file);
        // exists() follows links and is false for one whose target is gone; the second test still
        // lets such a link be removed.
        if (!f.exists() && !f.isSymLink()) continue;
        QFile q(file);
        if (!q.remove())
            return QStringLiteral("Unable to delete ") + QDir::toNativeSeparators(file) + QStringLiteral(" : ") +
                   q.errorString();
    }
    // Links inside the folder are removed, not followed.
    QDir(folder).removeRecursively();
    // Success is judged by what is left on disk. The link test catches a dangling link, which
    // exists() does not report.
    if (QFileInfo::exists(folder) || QFileInfo(folder).isSymLink())
        return QStringLiteral("Unable to remove ") + QDir::toNativeSeparators(folder) + u'.';
    return {};
}

void uninstall::PushButton1_Action() {
    if (uninstall_app_->isChecked()) {
        const QString folder = app_data_folder(actual_product_name);
        const QFileInfo info(folder);
        // isDir() follows links, so a link with a missing target fails it; the link test still
        // sends that case to removal.
        if (!info.isSymLink() && !info.isDir()) {
            // Missing, or something that is not our folder: nothing is deleted.
            messages().message(actual_product_name + QStringLiteral(" installation files not found."));
        } else {
            const QString failure = remove_installation(folder);
            if (failure.isEmpty())
                messages().message(actual_product_name + QStringLiteral(" Uninstalled."));
            else
                messages().message(failure);
        }
    }
    close();
}

void uninstall::PushButton2_Action() { close(); }

void uninstall::Event_Close() { QGuiApplication::setQuitOnLastWindowClosed(true); }

void uninstall::closeEvent(QCloseEvent* event) {
    event->accept();
    // Must happen during the close event, since Qt decides about quitting after the event has been
    // accepted. Without it exec() would keep running with no window.
    Event_Close();
}

uninstall* uninstall_window() {
    // The pointer clears itself when WA_DeleteOnClose destroys the window, so a later call makes a
    // new one instead of returning a dead pointer.
    static QPointer<uninstall> instance;
    if (!instance) {
        instance = new uninstall();
        instance->setAttribute(Qt::WA_DeleteOnClose);
        instance->show();
    }
    return instance;
}

}  // namespace uninstaller
