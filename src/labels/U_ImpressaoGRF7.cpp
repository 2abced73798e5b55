#include "labels/U_ImpressaoGRF7.h"

#include "forms/Dialogs.h"
#include "labels/U_EtiquetaZPLD7.h"
#include "labels/U_ImpressaoGRF7_Enviar.h"
#include "labels/U_PortaImpressao7.h"
#include "module/Errors.h"
#include "shared/RotinasGerais.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {
// Shows an error the way the screens' default handling does; a silent stop shows nothing.
void mostrarErro(const std::exception& e) {
    if (dynamic_cast<const SilentAbort*>(&e)) return;
    if (auto* a = dynamic_cast<const AppError*>(&e))
        Dialogs::error(a->message());
    else
        Dialogs::error(QString::fromUtf8(e.what()));
}

QTableView* novaGrade(QWidget* pai, QStandardItemModel* m) {
    auto* g = new QTableView(pai);
    g->setModel(m);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}
} // namespace

TF_ImpressaoGRF7::TF_ImpressaoGRF7(QWidget* parent) : TCF_Single_Form7(parent) {
    setObjectName(QStringLiteral("F_ImpressaoGRF7"));
    setWindowTitle(QStringLiteral("Impressão Etiquetas GRF"));
    resize(640, 420);
    btnConfirmar = addToolButton(QStringLiteral("btnConfirmar"), QStringLiteral("&Arquivos"), 1,
                                 QStringLiteral("Envia .GRF para a Impressora"));
    btnPorta = addToolButton(QStringLiteral("btnPorta"), QStringLiteral("&Porta"), 2,
                             QStringLiteral("Porta Impressora"));
    connect(btnConfirmar, &QToolButton::clicked, this, &TF_ImpressaoGRF7::btnConfirmarClick);
    connect(btnPorta, &QToolButton::clicked, this, &TF_ImpressaoGRF7::btnPortaClick);

    PageControl1 = new QTabWidget(this);
    tsPacotes = new QWidget();
    tsLayouts = new QWidget();
    PageControl1->addTab(tsPacotes, QStringLiteral("Pacotes"));
    PageControl1->addTab(tsLayouts, QStringLiteral("Layouts Utilizados"));

    mGrf = new QStandardItemModel(0, 3, this);
    mGrf->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Código Pacote"), QStringLiteral("Descrição Pacote")});
    gridGrf = novaGrade(tsPacotes, mGrf);
    gridGrf->setObjectName(QStringLiteral("gridGrf"));
    // A tick is posted at once.
    connect(mGrf, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (preenchendo || item->column() != 0 || item->row() >= int(Q_Grf.size())) return;
        Q_Grf[item->row()].SELECIONADO = item->checkState() == Qt::Checked ? 1 : 0;
    });

    auto botao = [this](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QToolButton(tsPacotes);
        b->setObjectName(QLatin1String(nome));
        b->setText(texto);
        b->setToolTip(dica);
        return b;
    };
    btnSelecionarTodos =
        botao("btnSelecionarTodos", QStringLiteral("[x]"), QStringLiteral("Selecionar Todos"));
    btnDesmarcarTodos = botao("btnDesmarcarTodos", QStringLiteral("[ ]"), QStringLiteral("Desmarcar Todos"));
    btnInverterSelecao =
        botao("btnInverterSelecao", QStringLiteral("[~]"), QStringLiteral("Inverter Seleção"));
    connect(btnSelecionarTodos, &QToolButton::clicked, this, &TF_ImpressaoGRF7::btnSelecionarTodosClick);
    connect(btnDesmarcarTodos, &QToolButton::clicked, this, &TF_ImpressaoGRF7::btnDesmarcarTodosClick);
    connect(btnInverterSelecao, &QToolButton::clicked, this, &TF_ImpressaoGRF7::btnInverterSelecaoClick);
    auto* vp = new QVBoxLayout(tsPacotes);
    vp->addWidget(gridGrf);
    auto* botoes = new QHBoxLayout();
    botoes->addWidget(btnSelecionarTodos);
    botoes->addWidget(btnDesmarcarTodos);
    botoes->addWidget(btnInverterSelecao);
    botoes->addStretch();
    vp->addLayout(botoes);

    mLayout = new QStandardItemModel(0, 2, this);
    mLayout->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição")});
    gridLayout = novaGrade(tsLayouts, mLayout);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    auto* vl = new QVBoxLayout(tsLayouts);
    vl->addWidget(gridLayout);

    clientLayout()->addWidget(PageControl1);
}

void TF_ImpressaoGRF7::mostrarPacotes() {
    preenchendo = true;
    mGrf->setRowCount(0);
    for (const auto& p : Q_Grf) {
        auto* tick = new QStandardItem();
        tick->setCheckable(true);
        tick->setCheckState(p.SELECIONADO == 1 ? Qt::Checked : Qt::Unchecked);
        auto* id = new QStandardItem(EtiquetaZPL::textoValor(p.ID_PACOTE_GRF));
        auto* desc = new QStandardItem(p.DESCRICAO);
        id->setEditable(false);
        desc->setEditable(false);
        mGrf->appendRow({tick, id, desc});
    }
    preenchendo = false;
}

void TF_ImpressaoGRF7::FormShow() {
    try {
        Q_Grf = ImpressaoGrf::Q_Grf();
        Q_Layout = ImpressaoGrf::Q_Layout();
        btnConfirmar->move(1, btnConfirmar->y());
        btnPorta->move(btnConfirmar->x() + btnConfirmar->width(), btnPorta->y());
        B_Sair->move(btnPorta->x() + btnPorta->width(), B_Sair->y());
        btnConfirmar->setEnabled(!Q_Grf.empty());
        if (!Q_Grf.empty()) ImpressaoGrf::preMarcar(Q_Grf, ImpressaoGrf::Q_ExpGRF());
        mostrarPacotes();
        mLayout->setRowCount(0);
        for (const auto& l : Q_Layout)
            mLayout->appendRow({new QStandardItem(EtiquetaZPL::textoValor(l.ID_LAYOUT_EXP)),
                                new QStandardItem(l.DESCRICAO)});
        PageControl1->setCurrentWidget(tsPacotes);
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
}

void TF_ImpressaoGRF7::showEvent(QShowEvent* e) {
    TCF_Single_Form7::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TF_ImpressaoGRF7::marcarTodos(int (*regra)(int)) {
    for (auto& p : Q_Grf)
        p.SELECIONADO = regra(p.SELECIONADO);
    mostrarPacotes();
}

void TF_ImpressaoGRF7::btnSelecionarTodosClick() {
    marcarTodos([](int) { return 1; });
}
void TF_ImpressaoGRF7::btnDesmarcarTodosClick() {
    marcarTodos([](int) { return 0; });
}
void TF_ImpressaoGRF7::btnInverterSelecaoClick() {
    marcarTodos([](int s) { return s == 0 ? 1 : 0; });
}

void TF_ImpressaoGRF7::btnPortaClick() {
    auto dlg = std::make_unique<TF_PortaImpressao7>(this);
    dlg->exec();
}

void TF_ImpressaoGRF7::B_SairClick() {
    TCF_Single_Form7::B_SairClick();
    try {
        LimpaClausulaIn(99);
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
}

void TF_ImpressaoGRF7::btnConfirmarClick() {
    try {
        LimpaClausulaIn(1);
        if (!ImpressaoGrf::existeArquivoPorta()) {
            Dialogs::error(QStringLiteral("A porta de impressão não foi selecionada!"));
            return;
        }
        const QString porta = ImpressaoGrf::lerPortaArquivo();
        for (const auto& p : Q_Grf)
            if (p.SELECIONADO == 1) InsereClausulaIn(1, p.ID_PACOTE_GRF);
        auto itens = ImpressaoGrf::Q_GrfItem();
        if (itens.empty()) {
            Dialogs::warning(QStringLiteral("É Necessário selecionar ao menos um pacote com arquivo!"));
            return;
        }
        auto dlg = std::make_unique<TF_ImpressaoGRF7_Enviar>(porta, std::move(itens), this);
        dlg->exec();
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
}

void B_CarregarGRFClick(QWidget* parent, double Layout_EXP_GRF) {
    LimpaClausulaIn(99);
    InsereClausulaIn(99, Layout_EXP_GRF);
    auto dlg = std::make_unique<TF_ImpressaoGRF7>(parent);
    dlg->exec();
}

bool GrfDisponivel(double Layout_EXP_GRF) {
    try {
        ImpressaoGrf::Q_GrfEstacao(Layout_EXP_GRF);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
