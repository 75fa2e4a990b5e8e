#pragma once

// Recording and replaying tool scripts (UTF-8 text files of the file type
// app::FileTypes1::script(), ".sts").
//
// While a Recorder records, the tool windows run as usual and each run
// appends its step to the script; the file is written when the recording
// stops, replacing an older one only once it is complete.
//
// A Player replays a script on input files: it reads each step's window
// name, opens that window through the main menu's launch table and lets it
// run by itself on Module1::files (each step on the outputs of the one
// before), and opens the next window once that one has closed. A window
// that cannot run by itself (no inputs left, or waiting for the operator
// while Module1::wait is set) stays open, and the replay goes on when the
// operator closes it.
//
// Nothing in the program starts either: the system stays interactive unless
// a caller drives them. Both run on the GUI thread, and only one recording
// or replay runs at a time.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class QIODevice;
class QSaveFile;


namespace scripts {

class Recorder {
public:
    Recorder();
    ~Recorder();  // stops a recording still running
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Starts recording into the file: the recording mode ("n") with the
    // recording stream open on it. False, and the reason in *error, when a
    // recording or replay runs already or the file cannot be made.
    bool start(const QString& path, QString* error = nullptr);
    // Ends the recording: the file written with every step recorded, the
    // stream closed and the mode interactive again. False, and the reason in
    // *error, when the file could not be written (an older one stays).
    bool stop(QString* error = nullptr);
    bool recording() const { return file_ != nullptr; }

private:
    std::unique_ptr<QSaveFile> file_;
};

class Player : public QObject {
    Q_OBJECT
public:
    explicit Player(QObject* parent = nullptr);
    ~Player() override;  // ends a replay still running

    // Replays the script on the inputs: the replay mode ("r"), Module1::files
    // set to the inputs, the replay stream open on the script; then the
    // first step's window opens. False, and the reason in *error, when a
    // recording or replay runs already or the script cannot be read.
    bool start(const QString& path, const QStringList& inputs, QString* error = nullptr);
    // Ends the replay at once: the stream closed and the mode interactive
    // again; a window still open stays open for the operator.
    void stop();
    bool playing() const { return playing_; }
    // The window of the step being replayed; nullptr between steps.
    QWidget* window() const { return window_; }
    // The steps whose windows were opened.
    int steps() const { return steps_; }

signals:
    // The replay has ended: every step replayed, or stopped.
    void finished();

private:
    void next_step();
    void step_closed(QObject* window);
    void end(const QString& message = {});

    bool playing_ = false;
    int steps_ = 0;
    QPointer<QWidget> window_;
    QObject* current_ = nullptr;  // the step's window, compared only
};

}  // namespace scripts
