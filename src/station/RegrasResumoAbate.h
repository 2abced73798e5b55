#pragma once
// The lot and shift summary as a page, free of widgets and database.
//
// A shift is the company's slaughter date (REGISTRO_ABATE.DATA_ABATE): every registration carries
// it, the day's sequences start over with it, and the station changes it on purpose (Ctrl+Shift+D)
// when a shift goes past midnight, so a night's work stays one shift. A clock window would split
// that night in two and needs shift hours the plant database does not have.
#include "module/Nullable.h"
#include "station/RegrasFilaEcotrace.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace Regras {

struct LinhaResumoLote {
    double idLoteAbate = 0;
    Nullable<double> numeroLote;
    int animais = 0;
    int exportaveis = 0;    // RESULTADO_CLASSIFICACAO 'EX'
    int naoExportaveis = 0; // 'NE': disqualified
    int naoRastreados = 0;  // 'NR'
    int etiquetasCouro = 0; // registrations of lots whose order asks for the hide label
    // Reprints of these registrations that went out, from every station
    // (VORTA_MAT.REIMPRESSAO_ETIQUETA); a reprint of both labels counts in each.
    int reimpressoesIdentificacao = 0;
    int reimpressoesCouro = 0;
    Nullable<double> sequenciaInicial, sequenciaFinal;
    QDateTime primeiroRegistro, ultimoRegistro;
};

struct MotivoResumo {
    QString sigla;
    QString descricao;
    int animais = 0; // distinct registrations with this motive
};

struct ResumoAbate {
    enum class Tipo { Lote, Turno } tipo = Tipo::Turno;
    QDate dataAbate;
    Nullable<double> numeroLote; // Lote
    QList<LinhaResumoLote> lotes;
    QList<MotivoResumo> motivos;
    bool filaDisponivel = false;         // the outbox exists
    bool reimpressoesDisponivel = false; // VORTA_MAT.REIMPRESSAO_ETIQUETA exists
    ContagemFila servico;                // rows of these registrations in the outbox
    QString estacao;                     // who asked for it, for the page's foot
    QDateTime geradoEm;

    LinhaResumoLote total() const;
    // "Lote 101 - 18/12/2026" / "Turno de 18/12/2026"
    QString titulo() const;
};

// The page: title, the figures, the lots (shift), the motives, the service, the notes on what the
// database does not hold. Text at `pixels` (the dialog's reading size); 0 leaves it to the
// document's font (on paper a pixel is a printer dot).
QString HtmlResumoAbate(const ResumoAbate& r, int pixels);
// "resumo-lote-101-2026-12-18.pdf" / "resumo-turno-2026-12-18.pdf"
QString NomeArquivoResumo(const ResumoAbate& r);

} // namespace Regras
