#pragma once

// The page-list field: a single-line text field for a page list ("1-3,7",
// "Odd"). Releasing "o", "e", "r" or "b" replaces the text by the keyword
// of that letter; pages() expands the text for a page count into a list
// framed by commas (",1,2,3,"), in which a caller looks for ",n,".

#include <QLineEdit>

class page_list : public QLineEdit {
    Q_OBJECT
public:
    explicit page_list(QWidget* parent = nullptr);

    void Event_KeyUp(const QString& key);
    // The expanded list of the field's text; an empty text (or blanks only)
    // names every page from 1 to count. A single "," when no page is named.
    QString pages(qint64 count) const;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
};
