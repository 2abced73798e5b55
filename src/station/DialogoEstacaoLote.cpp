// Slaughter lot and sequence of the station's dialogue.
#include "station/DialogoEstacao.h"

#include "station/ConsultasLote.h"
#include "station/RegrasLote.h"

namespace {
// An absent number gives an empty text, while zero gives "0". No decimals are shown: 12.0 becomes
// "12".
QString numeroTexto(const Nullable<double>& v) {
    return v ? QString::number(*v, 'f', 0) : QString();
}
} // namespace

// The animal and RFID clearing runs before the dialog opens, so it happens even when the operator
// cancels; the lot itself is replaced only when a row comes back.
void DialogoEstacao::SelecionarLoteManual() {
    LimparDadosAnimal();
    LimparLeituraRFID();

    // Whatever happens in the dialog, the lot state and the lists follow the lot kept.
    auto depois = [this] {
        operacaoTela.selecionouLoteAbate = RegistroAbate.idLoteAbate.has_value();
        // selecionouLoteAbate must be set before this: atalhoBrinco reads it and would send the
        // operator back to the lot key if it were still false.
        if (Parametros.brincoLogoAposLote()) {
            operacaoTela.atalhoAcionado = Regras::Atalho::Brinco;
            AcionarAtalho();
        }
        carregarRegrasDoLote();
        CarregarGeneros();
        AcrescentarSequenciasGeradas();
    };
    try {
        Nullable<Consultas::LinhaLote> l;
        {
            // Counts as an open dialog only during the search, so readings that arrive then are
            // queued.
            DialogoAberto aberto(*this);
            l = dialogos.pesquisarLote(empresa(), dataAbate());
        }
        if (l) {
            Consultas::CopiarLote(RegistroAbate, *l);
            tela.etiquetaCouro = RegistroAbate.ImprimirEtiquetaCouro == 1;
            // A lot counts as selected when its id has a value, so a chosen row without one gets
            // 0.
            if (!RegistroAbate.idLoteAbate) RegistroAbate.idLoteAbate = 0;
            CarregarSiglasRastreabilidade(RegistroAbate.idLoteAbate);
        }
    } catch (...) {
        // Runs on failure too, then passes the error on. If the search failed, the record still
        // holds the previous lot.
        depois();
        throw;
    }
    depois();
}

// Unlike the manual choice, finding no lot here empties the one held. The active key is left to
// the callers, which set it after this returns.
void DialogoEstacao::SelecionarLoteEscala() {
    LimparDadosAnimal();
    LimparLeituraRFID();
    const Nullable<Consultas::LinhaLote> l = Consultas::SelecionarLoteEscala(Parametros, dataAbate());
    if (l) {
        Consultas::CopiarLote(RegistroAbate, *l);
        tela.etiquetaCouro = RegistroAbate.ImprimirEtiquetaCouro == 1;
        CarregarSiglasRastreabilidade(RegistroAbate.idLoteAbate);
    } else {
        Regras::LimparLote(RegistroAbate);
        RegistroAbate.ImprimirEtiquetaCouro = 0;
        tela.etiquetaCouro = false;
    }
    operacaoTela.selecionouLoteAbate = RegistroAbate.idLoteAbate.has_value();
    if (operacaoTela.selecionouLoteAbate) {
        carregarRegrasDoLote();
        CarregarGeneros();
    }
}

void DialogoEstacao::RecarregarLote() {
    if (operacaoTela.selecionouLoteAbate && RegistroAbate.idLoteAbate) {
        // When the query finds no row, the lot data already held stay; the genders are reloaded
        // either way.
        if (const Nullable<Consultas::LinhaLote> l =
                Consultas::Q_RecarregarLote(*RegistroAbate.idLoteAbate)) {
            Consultas::CopiarLote(RegistroAbate, *l);
            tela.etiquetaCouro = RegistroAbate.ImprimirEtiquetaCouro == 1;
            escreverLote();
        }
        CarregarGeneros();
    }
    // After a registration only the heads slaughtered and the next sequence have changed.
    if (regrasCarregadas != regrasDoLote()) carregarRegrasDoLote();
}

// The values that decide whether the loaded rules still fit the lot. RecarregarLote compares them
// with regrasCarregadas, which spares reloading the rules for each animal of an unchanged lot.
DialogoEstacao::RegrasDoLote DialogoEstacao::regrasDoLote() const {
    return {RegistroAbate.idLoteAbate, RegistroAbate.destino.siglaDestinoAbate,
            RegistroAbate.destino.motivoDesclassCronologia};
}

void DialogoEstacao::carregarRegrasDoLote() {
    // Emptied first and filled last: if either load throws, the next RecarregarLote sees a
    // difference and loads again.
    regrasCarregadas.reset();
    CarregarGta();
    CarregarValidacaoMotivos();
    regrasCarregadas = regrasDoLote();
}

void DialogoEstacao::escreverLote() {
    const TRegistroAbate& r = RegistroAbate;
    tela.lote = numeroTexto(r.sequenciaLote);
    // Heads slaughtered, then heads in the lot: 12 of 40 shows "12 - 40".
    tela.quantidade =
        numeroTexto(r.quantidadeCbAbatidaLote) + QStringLiteral(" - ") + numeroTexto(r.quantidadeCbLote);
    tela.destino = r.destino.siglaDestinoRebaixada.value_or(QString());
}

void DialogoEstacao::CarregarSiglasRastreabilidade(const Nullable<double>& idLoteAbate) {
    Consultas::CarregarSiglasRastreabilidade(SiglaRastreabilidade, idLoteAbate);
}

void DialogoEstacao::CalcularSequenciaAbate() {
    Consultas::CalcularSequenciaAbate(RegistroAbate, Parametros, dataAbate());
    tela.sequencia = numeroTexto(RegistroAbate.sequenciaAbate);
}

void DialogoEstacao::LimparDadosAnimal() {
    const bool limpou =
        Regras::LimparDadosAnimal(RegistroAbate, operacaoTela, vDIAOld, SiglaRastreabilidade, Parametros);
    // When the rules report nothing cleared, the lists and texts on screen stay; the motives and
    // the ear tag flag below are reset in both cases.
    if (limpou) {
        for (Tela::Lista* l : {&tela.raca, &tela.genero, &tela.carimbo, &tela.tipificacao, &tela.qualidade})
            l->atual = -1;
        definirCracha(QStringLiteral("?"));
        tela.sexo.clear();
        tela.idade.clear();
        tela.idadeMeses.clear();
    }
    // Filled again when the operator opens it (F8 or a DM code).
    tela.motivos.clear();
    tela.motivoAtual = -1;
    // From here the keys that need an ear tag, such as age and breed, refuse until one is
    // accepted.
    operacaoTela.leuBrinco = false;
}

void DialogoEstacao::LimparLeituraRFID() {
    Regras::LimparLeituraRFID(RegistroAbate, operacaoTela);
    tela.rfid = QStringLiteral("?");
}

void DialogoEstacao::AtualizarSequenciasGeradas() {
    if (!tela.quadroSequencias) return;
    // Stays empty if the query throws, so the next AcrescentarSequenciasGeradas does a full load
    // instead of adding to an outdated list.
    sequenciasDe.reset();
    tela.sequenciasGeradas = Consultas::Q_SequenciasGeradas(dataAbate(), empresa());
    // -1 marks a full reload; after an append this holds the number of rows added at the top.
    tela.sequenciasNovas = -1;
    ++tela.versaoSequencias;
    sequenciasDe = std::pair(dataAbate(), empresa());
}

// Fetches only the rows after the newest one held, which is the first of the list, and falls back
// to a full load when the date or company has changed or the counts disagree.
void DialogoEstacao::AcrescentarSequenciasGeradas() {
    if (!tela.quadroSequencias) return;
    if (sequenciasDe != std::pair(dataAbate(), empresa())) return AtualizarSequenciasGeradas();
    QList<Consultas::LinhaSequenciaGerada>& g = tela.sequenciasGeradas;
    const double ultimo = g.isEmpty() ? 0 : g.first().idRegistroAbate.value_or(0);
    const Consultas::SequenciasNovas n = Consultas::Q_SequenciasGeradasDesde(dataAbate(), empresa(), ultimo);
    // With 10 rows held and 2 new, a total of 12 fits. A total of 11 means the held rows no longer
    // match the database, which appending could not mend.
    if (n.total != qint64(g.size()) + n.linhas.size()) return AtualizarSequenciasGeradas();
    if (n.linhas.isEmpty()) return;
    // Walking backwards keeps the query's order at the top: 12, 11 put before 10, 9 inserts 11
    // first, then 12, giving 12, 11, 10, 9.
    for (auto l = n.linhas.crbegin(); l != n.linhas.crend(); ++l)
        g.prepend(*l);
    tela.sequenciasNovas = int(n.linhas.size());
    ++tela.versaoSequencias;
}

void DialogoEstacao::CarregarCarimbos(const Nullable<double>& idLoteAbate) {
    if (!Parametros.informaCarimbo()) return;
    QList<Tela::Lista::Item> itens;
    for (const Consultas::LinhaCarimbo& c : Consultas::Q_Carimbo(idLoteAbate.value_or(0)))
        itens.append({c.idRecebimentoGado, c.carimboRecepcao});
    tela.carimbo.itens = itens;
    // The old row number means nothing in the new list, so no stamp is chosen until the operator
    // picks one or atalhoCarimbo takes the only one.
    tela.carimbo.atual = -1;
}

void DialogoEstacao::GuardarCarimbo() {
    // With stamps switched off the id is emptied, so one from an earlier choice cannot stay in the
    // record.
    if (Parametros.informaCarimbo())
        RegistroAbate.id_recebimento_gado = tela.carimbo.chave();
    else
        RegistroAbate.id_recebimento_gado.reset();
}
