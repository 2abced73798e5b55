#include "labels/U_ImpressaoGRF7_Enviar.h"

#include "forms/Dialogs.h"
#include "labels/U_EtiquetaZPLD7.h"
#include "module/Errors.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TF_ImpressaoGRF7_Enviar::TF_ImpressaoGRF7_Enviar(const QString& porta,
                                                 std::vector<ImpressaoGrf::Arquivo> itens, QWidget* parent)
    : TCF_Single_Form7(parent), sPorta(porta), Q_GrfItem(std::move(itens)) {
    setObjectName(QStringLiteral("F_ImpressaoGRF7_Enviar"));
    setWindowTitle(QStringLiteral("Selecionar Arquivos"));
    resize(720, 460);
    btnConfirmar = addToolButton(QStringLiteral("btnConfirmar"), QStringLiteral("&Enviar"), 1,
                                 QStringLiteral("Envia .GRF para a Impressora"));
    connect(btnConfirmar, &QToolButton::clicked, this, &TF_ImpressaoGRF7_Enviar::btnConfirmarClick);
    B_Sair->move(btnConfirmar->x() + btnConfirmar->width(), B_Sair->y());

    mItens = new QStandardItemModel(0, 5, this);
    mItens->setHorizontalHeaderLabels({QString(), QStringLiteral("Arquivo GRF"), QStringLiteral("ID"),
                                       QStringLiteral("Pacote"), QStringLiteral("Status")});
    gridArquivos = new QTableView(this);
    gridArquivos->setObjectName(QStringLiteral("gridArquivos"));
    gridArquivos->setModel(mItens);
    gridArquivos->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridArquivos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridArquivos->verticalHeader()->hide();
    gridArquivos->horizontalHeader()->setStretchLastSection(true);
    connect(mItens, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (preenchendo || item->column() != 0 || item->row() >= int(Q_GrfItem.size())) return;
        Q_GrfItem[item->row()].SELECIONADO = item->checkState() == Qt::Checked ? 1 : 0;
    });

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    auto* v = new QVBoxLayout();
    v->setContentsMargins(6, 6, 6, 6);
    v->addWidget(gridArquivos, 3);
    v->addWidget(Memo1, 1);
    clientLayout()->addLayout(v);
    mostrarArquivos();
}

void TF_ImpressaoGRF7_Enviar::mostrarArquivos() {
    preenchendo = true;
    mItens->setRowCount(0);
    for (const auto& a : Q_GrfItem) {
        auto* tick = new QStandardItem();
        tick->setCheckable(true);
        tick->setCheckState(a.SELECIONADO == 1 ? Qt::Checked : Qt::Unchecked);
        QList<QStandardItem*> linha{tick};
        for (const QString& t :
             {a.NOME_ARQUIVO, EtiquetaZPL::textoValor(a.ID_ARQUIVOS_GRF), a.DESCRICAO_PACOTE, a.STATUS}) {
            auto* i = new QStandardItem(t);
            i->setEditable(false);
            linha << i;
        }
        mItens->appendRow(linha);
    }
    preenchendo = false;
}

void TF_ImpressaoGRF7_Enviar::btnConfirmarClick() {
    QStringList memo;
    try {
        ImpressaoGrf::Enviar(Q_GrfItem, sPorta, memo);
    } catch (const SilentAbort&) {
        // The notice was already shown.
    } catch (const AppError& e) {
        Dialogs::error(e.message());
    }
    Memo1->setPlainText(memo.join('\n'));
    mostrarArquivos();
}
