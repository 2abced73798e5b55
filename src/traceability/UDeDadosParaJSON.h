#pragma once
#include "traceability/UDataSet.h"

#include <QString>
#include <QStringList>
#include <vector>

enum TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

// One dataset column mapped to one member of a service payload.
class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(const QString& ANomeColunaDataSet, const QString& ANomeColunaAPI,
                     TJSONTipoCampo ATipoDoCampoJSon)
        : FNomeColunaDataSet(ANomeColunaDataSet), FNomeColunaAPI(ANomeColunaAPI),
          FTipoDoCampoJSON(ATipoDoCampoJSon) {}

    QString NomeColunaDataSet() const { return FNomeColunaDataSet; }
    QString NomeColunaAPI() const { return FNomeColunaAPI; }
    TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }
    void SetNomeColunaDataSet(const QString& v) { FNomeColunaDataSet = v; }
    void SetNomeColunaAPI(const QString& v) { FNomeColunaAPI = v; }
    void SetTipoDoCampoJSON(TJSONTipoCampo v) { FTipoDoCampoJSON = v; }

private:
    QString FNomeColunaDataSet;
    QString FNomeColunaAPI;
    TJSONTipoCampo FTipoDoCampoJSON;
};

// Ordered mapping list: item text is the dataset column, item object the
// mapping (owned). The order is the order of the members in the payload.
class TListaCampos {
public:
    TListaCampos() = default;
    ~TListaCampos();
    TListaCampos(const TListaCampos&) = delete;
    TListaCampos& operator=(const TListaCampos&) = delete;

    void Add(const QString& coluna, const QString& membro, TJSONTipoCampo tipo);
    int Count() const { return int(itens.size()); }
    const QString& Strings(int i) const { return textos.at(i); }
    const TDeDadosParaJSON* Objects(int i) const { return itens.at(i); }
    // First item whose text equals the name, ignoring case; -1 when none.
    int IndexOf(const QString& nome) const;

private:
    QStringList textos;
    std::vector<TDeDadosParaJSON*> itens;
};

// One object from the current row. Empty text without a dataset. With
// AAdicionaNotas the member "notas_fiscais" is added last, holding the array
// parsed from ANotasFiscais (which must be a JSON array).
QString GeraJSONRegistro(TDataSet* ADataSet, const TListaCampos* ALista,
                         const QString& ANotasFiscais = QString(), bool AAdicionaNotas = false);
// An array with one object per row, first to last; leaves the dataset past its
// last row. Empty text without a dataset.
QString GeraJSONLista(TDataSet* ADataSet, const TListaCampos* ALista);

// Text helpers of the service client; stateless.
class TFMXUtils {
public:
    static QString StringToHex(const QString& s);
    static QString HexToString(const QString& H);
    static QString ReplaceHexToString(const QString& H);
    static QString ReplaceCommaText(const QString& ALista);
    static QString RemoveAcento(const QString& AInputString);
};
