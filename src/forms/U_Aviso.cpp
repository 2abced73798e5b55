/*
 * Builds the notice dialog and runs it modally. MostraAviso creates one per call, fills in text,
 * size and sound flag, then either takes an answer queued in Dialogs or blocks in exec(). Both
 * ways pass through FormShow for the sound and end in a button handler that stores resposta before
 * closing the dialog. The caller gets resposta and not the dialog result, because accept() gives
 * the same result for every button.
 */
#include "forms/U_Aviso.h"

#include "forms/Dialogs.h"
#include "forms/Sound.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <memory>

TF_Aviso::TF_Aviso(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Aviso"));
    setWindowTitle(QStringLiteral("Aviso"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The size is fixed, so a long message wraps inside the label but does not enlarge the dialog.
    setFixedSize(605, 222);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pnlAviso = new QFrame(this);
    pnlAviso->setObjectName(QStringLiteral("pnlAviso"));
    pnlAviso->setFrameShape(QFrame::Panel);
    pnlAviso->setFrameShadow(QFrame::Sunken);
    pnlAviso->setLineWidth(1);
    outer->addWidget(pnlAviso);
    // Set on the panel so that its children inherit it; the buttons override it with their own
    // font, and MostraAviso changes only the label's size.
    QFont pf(QStringLiteral("Microsoft Sans Serif"), 20, QFont::Bold);
    pnlAviso->setFont(pf);

    auto* v = new QVBoxLayout(pnlAviso);
    v->setContentsMargins(4, 4, 4, 4);
    lblAviso = new QLabel(QStringLiteral("Aviso"), pnlAviso);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    lblAviso->setAlignment(Qt::AlignCenter);
    lblAviso->setWordWrap(true);
    QPalette lp = lblAviso->palette();
    lp.setColor(QPalette::WindowText, QColor(191, 0, 0));
    lblAviso->setPalette(lp);
    v->addWidget(lblAviso, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    const QFont bf(QStringLiteral("Times New Roman"), 14);
    // Each call also adds the button to the row, so the order of the calls is the order from left
    // to right, centred between the two stretches.
    auto makeButton = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, pnlAviso);
        b->setObjectName(QLatin1String(name));
        b->setFont(bf);
        QPalette p = b->palette();
        p.setColor(QPalette::ButtonText, Qt::black);
        b->setPalette(p);
        b->setMinimumSize(100, 36);
        buttons->addWidget(b);
        return b;
    };
    btnOk = makeButton("btnOk", QStringLiteral("OK"));
    btnSim = makeButton("btnSim", QStringLiteral("&Sim"));
    btnNao = makeButton("btnNao", QStringLiteral("&Não"));
    buttons->addStretch();
    v->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &TF_Aviso::btnOkClick);
    connect(btnSim, &QPushButton::clicked, this, &TF_Aviso::btnSimClick);
    connect(btnNao, &QPushButton::clicked, this, &TF_Aviso::btnNaoClick);
}

void TF_Aviso::btnOkClick() {
    resposta = 1;
    accept();
}
void TF_Aviso::btnSimClick() {
    resposta = 6;
    accept();
}
void TF_Aviso::btnNaoClick() {
    resposta = 7;
    accept();
}

void TF_Aviso::FormShow() {
    if (DisparaSomErro) Sound::playErrorSound();
    // Paint at once, before the caller's work continues.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_Aviso::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; skipping them keeps the error sound from playing again.
    if (!e->spontaneous()) FormShow();
}

int MostraAviso(const QString& texto, int tamanho, bool somErro) {
    auto F_Aviso = std::make_unique<TF_Aviso>(QApplication::activeWindow());
    QFont f = F_Aviso->lblAviso->font();
    // Only the size changes; family and bold stay as inherited from the panel. Qt requires a point
    // size above zero.
    f.setPointSize(tamanho);
    F_Aviso->lblAviso->setFont(f);
    F_Aviso->lblAviso->setText(texto.trimmed());
    F_Aviso->DisparaSomErro = somErro;
    F_Aviso->btnOk->setVisible(true);
    F_Aviso->btnSim->setVisible(false);
    F_Aviso->btnNao->setVisible(false);
    int answer = 0;
    // The lookup receives the title and the trimmed text, so both must be set before this point.
    if (Dialogs::takeAnswer(F_Aviso->windowTitle(), F_Aviso->lblAviso->text(), answer)) {
        // Answered in advance: still run the show step (sound), then press the button.
        F_Aviso->FormShow();
        // Sim and Não can be answered here although their buttons are hidden, so the result may be
        // 6 or 7 as well as 1. Any other answer counts as OK.
        if (answer == Dialogs::Yes)
            F_Aviso->btnSimClick();
        else if (answer == Dialogs::No)
            F_Aviso->btnNaoClick();
        else
            F_Aviso->btnOkClick();
        return F_Aviso->resposta;
    }
    // Closing the dialog with Esc or the window's close button runs no button handler, and
    // resposta stays 0.
    F_Aviso->exec();
    return F_Aviso->resposta;
}
