#pragma once
// The tape viewer: what the built-in virtual register has printed, drawn as its paper (text in
// the model's fonts, pictures and barcodes dot for dot), newest at the bottom. It follows the
// tape while it is open and can save the picture.

#include <QImage>
#include <QWidget>

class QLabel;
class QScrollArea;
class QTimer;

class TfmTape : public QWidget {
    Q_OBJECT
public:
    explicit TfmTape(QWidget *Parent = nullptr);

    // Draws the tape again (the view stays at the bottom when it was there).
    void Refresh();
    const QImage &Paper() const { return FPaper; }

    QLabel *imgPaper = nullptr;
    QScrollArea *sbPaper = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;

private:
    void SaveClick();

    QImage FPaper;
    QTimer *FTimer = nullptr;
};

// The items of the tape the viewer shows at most.
constexpr int kTapeViewItems = 500;
