#include "labels/U_EtiquetaZPLD7.h"

#include "labels/MetricaZpl.h"
#include "labels/PortaImpressao.h"
#include "module/Database.h"
#include "module/Errors.h"
#include "module/Formats.h"
#include "module/U_Global_Library.h"
#include "shared/RotinasGerais.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace EtiquetaZPL {

namespace {
bool caractereNome(QChar c) {
    return c.isLetterOrNumber() || c == '_' || c == '$' || c == '#';
}
} // namespace

QStringList nomesParametros(const QString& s) {
    QStringList nomes, chaves;
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c == '\'' || c == '"') {
            // Literal or quoted name; a doubled quote stays inside.
            ++i;
            while (i < n) {
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            const int fim = int(s.indexOf(QStringLiteral("*/"), i + 2));
            i = fim < 0 ? n : fim + 2;
        } else if (c == ':' && i + 1 < n && caractereNome(s[i + 1]) && (i == 0 || s[i - 1] != ':')) {
            const int ini = ++i;
            while (i < n && caractereNome(s[i]))
                ++i;
            const QString nome = s.mid(ini, i - ini);
            if (!chaves.contains(nome.toUpper())) {
                chaves << nome.toUpper();
                nomes << nome;
            }
        } else {
            ++i;
        }
    }
    return nomes;
}

QVariant valorTipado(const QVariant& valor, QMetaType tipo) {
    if (!tipo.isValid()) return valor;
    if (valor.isNull()) return QVariant(tipo);
    if (valor.metaType() == tipo) return valor;
    if (tipo.id() == QMetaType::QDateTime && valor.typeId() == QMetaType::QDate)
        return QDateTime(valor.toDate(), QTime(0, 0));
    if (tipo.id() == QMetaType::QDateTime && valor.typeId() == QMetaType::QString) {
        const QString t = valor.toString().trimmed();
        QDateTime d = QDateTime::fromString(t, ShortDateFormat + QStringLiteral(" hh:mm:ss"));
        if (!d.isValid()) d = QDateTime(QDate::fromString(t, ShortDateFormat), QTime(0, 0));
        if (!d.isValid()) throw AppError(QStringLiteral("'%1' não é uma data válida").arg(t));
        return d;
    }
    QVariant v = valor;
    if (!v.convert(tipo))
        throw AppError(
            QStringLiteral("Valor '%1' não pode ser convertido para %2").arg(valor.toString(), tipo.name()));
    return v;
}

QString textoNumero(double d) {
    QString t = QString::number(d, 'g', 15);
    const QString sep = QLocale().decimalPoint();
    if (sep != QLatin1String(".")) t.replace('.', sep);
    return t;
}

QString textoValor(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return textoNumero(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(ShortDateFormat);
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        if (d.time() == QTime(0, 0)) return d.date().toString(ShortDateFormat);
        return d.toString(ShortDateFormat + QStringLiteral(" hh:mm:ss"));
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

QString preencher(const QString& modelo, const QStringList& colunas, const QStringList& valores) {
    QString etiqueta = modelo;
    for (int c = 0; c < colunas.size(); ++c) {
        const QString campo = QStringLiteral("<<") + colunas[c] + QStringLiteral(">>");
        if (etiqueta.contains(campo, Qt::CaseSensitive))
            etiqueta.replace(campo, valores[c], Qt::CaseInsensitive);
        const QString unicode = QStringLiteral("<<UNICODE ") + colunas[c] + QStringLiteral(">>");
        if (etiqueta.contains(unicode, Qt::CaseSensitive))
            etiqueta.replace(unicode, HexParaTexto(valores[c].toLatin1()), Qt::CaseInsensitive);
    }
    return etiqueta;
}

} // namespace EtiquetaZPL

// ---------------------------------------------------------------------------

int TParametrosEtiquetaList::Add(std::unique_ptr<TParametrosEtiqueta> Value) {
    itens.push_back(std::move(Value));
    return int(itens.size()) - 1;
}

int TParametrosEtiquetaList::Add(const TParametrosEtiqueta& Value) {
    return Add(std::make_unique<TParametrosEtiqueta>(Value));
}

PParametrosEtiqueta TParametrosEtiquetaList::Get(int Index) const {
    if (Index < 0 || Index >= int(itens.size()))
        throw AppError(QStringLiteral("Índice de parâmetro fora dos limites (%1)").arg(Index));
    return itens[Index].get();
}

PParametrosEtiqueta TParametrosEtiquetaList::GetParam(const QString& ParamName) const {
    const QString chave = ParamName.toUpper();
    for (const auto& p : itens)
        if (p->nome.toUpper() == chave) return p.get();
    return nullptr;
}

bool TParametrosEtiquetaList::Imprimir(const QString& Porta, double IdLayout) {
    using namespace EtiquetaZPL;
    const QString id = textoNumero(IdLayout);

    QString resolucao = QStringLiteral("1");
    {
        Query q(DBXConnection(),
                QStringLiteral("SELECT RESOLUCAO_IMPRESSORA_ZEBRA FROM VORTA_PCP.PARAMETRO_BALANCA\n"
                               " WHERE CODIGO_EMPRESA = VORTA.PKG_VORTA.Get_Empresa\n"
                               "   AND ESTACAO = :estacao"));
        q.bind("estacao", NomeEstacao());
        q.exec();
        if (!q.isEmpty()) resolucao = textoValor(q.value(0));
    }

    QString sql, modelo;
    {
        Query q(DBXConnection(),
                QStringLiteral("SELECT SQL, LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300DPI, LAYOUT_ETIQUETA_600DPI\n"
                               "  FROM VORTA_VEN.LAYOUT_EXP\n"
                               " WHERE ID_LAYOUT_EXP = :ID_LAYOUT_EXP\n"
                               "   AND NOVO_LAYOUT = 1"));
        q.bind("ID_LAYOUT_EXP", IdLayout);
        q.exec();
        if (q.isEmpty())
            throw AppError(QStringLiteral("Layout Etiqueta (") + id +
                           QStringLiteral(") não localizado. Por favor verifique."));
        sql = q.text("SQL");
        if (sql.trimmed().isEmpty())
            throw AppError(QStringLiteral("O campo Comando SQL do Layout Etiqueta (") + id +
                           QStringLiteral(") está vazio. Por favor verifique."));
        static const struct {
            const char* codigo;
            const char* coluna;
            const char* dpi;
        } resolucoes[] = {{"1", "LAYOUT_ETIQUETA", "203 dpi"},
                          {"2", "LAYOUT_ETIQUETA_300DPI", "300 dpi"},
                          {"3", "LAYOUT_ETIQUETA_600DPI", "600 dpi"}};
        for (const auto& r : resolucoes) {
            if (resolucao != QLatin1String(r.codigo)) continue;
            modelo = q.text(QLatin1String(r.coluna));
            if (modelo.trimmed().isEmpty())
                throw AppError(QStringLiteral("O campo Código ZPL ") + QLatin1String(r.dpi) +
                               QStringLiteral(" do Layout Etiqueta (") + id +
                               QStringLiteral(") está vazio. Por favor verifique."));
        }
        // Any other resolution selects no template: nothing is printed.
    }

    Query dados(DBXConnection(), sql);
    try {
        const QStringList nomes = nomesParametros(sql);
        for (const QString& nome : nomes)
            if (!GetParam(nome))
                throw AppError(QStringLiteral("Parâmetro (") + nome +
                               QStringLiteral(") informado no SQL do Layout de Etiqueta (") + id +
                               QStringLiteral(") não previsto na Rotina de Impressão"));
        // Each spelling of a name in the text is its own placeholder to the driver.
        for (const QString& nome : SqlDialect::bindNames(sql)) {
            const PParametrosEtiqueta p = GetParam(nome);
            dados.bind(nome, valorTipado(p->valor, p->tipoDados));
        }
        dados.exec();
        const QStringList colunas = dados.fieldNames();
        for (dados.first(); !dados.eof(); dados.next()) {
            QStringList valores;
            valores.reserve(colunas.size());
            for (int c = 0; c < colunas.size(); ++c)
                valores << textoValor(dados.value(c));
            EnviarParaImpressora(preencher(modelo, colunas, valores), Porta,
                                 MetricaZpl::dpiDaResolucao(resolucao));
        }
    } catch (...) {
        SetarDataUtilizacaoLayout(IdLayout);
        throw;
    }
    SetarDataUtilizacaoLayout(IdLayout);
    return true;
}

// ---------------------------------------------------------------------------

QStringList TConsultaEtiqueta::nomesParametros() const {
    return EtiquetaZPL::nomesParametros(texto);
}

bool TConsultaEtiqueta::temParametro(const QString& nome) const {
    const QString chave = nome.toUpper();
    for (const QString& n : nomesParametros())
        if (n.toUpper() == chave) return true;
    return false;
}

void TConsultaEtiqueta::setParam(const QString& nome, const QVariant& valor, QMetaType tipo) {
    for (auto& v : valores)
        if (v.nome.toUpper() == nome.toUpper()) {
            v.valor = valor;
            v.tipoDados = tipo;
            return;
        }
    valores.push_back({nome, valor, tipo});
}

std::vector<TParametrosEtiqueta> TConsultaEtiqueta::parametros() const {
    std::vector<TParametrosEtiqueta> r;
    for (const QString& n : nomesParametros())
        for (const auto& v : valores)
            if (v.nome.toUpper() == n.toUpper()) {
                r.push_back({n, v.valor, v.tipoDados});
                break;
            }
    return r;
}

void TConsultaEtiqueta::bindEm(Query& q) const {
    // Bound under every spelling the text uses, as the driver matches them exactly.
    for (const QString& n : SqlDialect::bindNames(texto))
        for (const auto& v : valores)
            if (v.nome.toUpper() == n.toUpper()) {
                q.bind(n, EtiquetaZPL::valorTipado(v.valor, v.tipoDados));
                break;
            }
}

bool ImprimirEtiquetaZPL(const TConsultaEtiqueta& Consulta, const QString& Porta, double IdLayout) {
    TParametrosEtiquetaList lista;
    for (const auto& p : Consulta.parametros())
        lista.Add(p);
    return lista.Imprimir(Porta, IdLayout);
}
