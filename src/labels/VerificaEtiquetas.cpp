/*
 * Fills each active label layout with the longest values its data can take, draws it at the
 * resolutions the company's printers use and reports what would print wrong. The path starts in
 * verificar: sondar runs the layout's statement for no rows to learn its columns, preencherAmostra
 * puts a sample from valorAmostra in each field, PreviaZpl draws the text and problemas judges the
 * drawn fields. A layout whose statement fails is reported and filled by column name instead, so
 * it does not stop the others. The sample tables and the field pattern are function-local statics,
 * built on first use and only read afterwards.
 */
#include "labels/VerificaEtiquetas.h"

#include "labels/PreviaEtiquetaEnviada.h"
#include "labels/U_EtiquetaZPLD7.h"
#include "module/Database.h"
#include "module/Errors.h"
#include "module/U_Global_Library.h"
#include "shared/RotinasGerais.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#ifdef PCR_COM_ZXING
#include <ZXing/ReadBarcode.h>
#endif

namespace VerificaEtiquetas {

namespace {

QString resumo(const TCampoPrevia& c) {
    QString d = c.dados;
    // Exactly 40 characters stay whole; 41 or more become 37 plus three dots, so the quoted part
    // never exceeds 40.
    if (d.size() > 40) d = d.left(37) + QStringLiteral("...");
    // Both texts go in one arg call, so a "%2" inside the label's data is not taken for a
    // placeholder.
    return QStringLiteral("%1 \"%2\"").arg(c.comando, d);
}

// QRect's right() and bottom() are the last dots inside, so one is added to give the edge: left 10
// and width 5 reads "x 10 a 15".
QString caixa(const QRect& r) {
    return QStringLiteral("x %1 a %2, y %3 a %4")
        .arg(r.left())
        .arg(r.right() + 1)
        .arg(r.top())
        .arg(r.bottom() + 1);
}

// The blank before and after a barcode along its bars, up to the label's edge or the
// nearest other field beside it.
std::pair<int, int> folgas(const TCampoPrevia& c, const QList<TCampoPrevia>& outros, const QSize& pagina,
                           bool vertical) {
    const QRect& r = c.caixa;
    // Starts from the distance to the label's edges, which is negative for a code that passes
    // them; neighbours can only make it smaller.
    int antes = vertical ? r.top() : r.left();
    int depois = vertical ? pagina.height() - (r.bottom() + 1) : pagina.width() - (r.right() + 1);
    for (const TCampoPrevia& o : outros) {
        // The code itself is recognised by address, so c must be an element of outros and not a
        // copy.
        if (&o == &c || o.forma || o.legenda || o.pagina != c.pagina) continue;
        const QRect& s = o.caixa;
        if (vertical) {
            // Only a field that shares some column with the code can stand above or below it. One
            // that overlaps the code changes neither gap; problemas reports it as an overlap.
            if (s.right() < r.left() || s.left() > r.right()) continue;
            if (s.bottom() < r.top()) antes = qMin(antes, r.top() - (s.bottom() + 1));
            if (s.top() > r.bottom()) depois = qMin(depois, s.top() - (r.bottom() + 1));
        } else {
            if (s.bottom() < r.top() || s.top() > r.bottom()) continue;
            // With the code starting at 100 and a neighbour whose last dot is 79, the gap is 100 -
            // 80 = 20 dots.
            if (s.right() < r.left()) antes = qMin(antes, r.left() - (s.right() + 1));
            if (s.left() > r.right()) depois = qMin(depois, s.left() - (r.right() + 1));
        }
    }
    return {antes, depois};
}

// Sample values by column: the widest forms the station's data takes.
const QHash<QString, QString>& amostras() {
    // Keys are in capitals because the lookups convert the column name first.
    static const QHash<QString, QString> a = {
        {"BRINCO", "105500123400017"}, // SISBOV tag: 15 digits
        {"NUMERO_BRINCO", "105500123400017"},
        {"SISBOV", "105500123400017"},
        {"CRACHA", "999999"}, // the badge is the slaughter sequence
        {"SEQUENCIA", "9999"},
        {"SEQUENCIA_ABATE", "999999"},
        {"ID_REGISTRO_ABATE", "9999999999"},
        {"DATA_ABATE", "28/12/2026"},
        {"LOTE", "99999"},
        {"NUMERO_LOTE", "99999"},
        {"SEQ_LOTE", "999"},
        {"SEXO", "M"},
        {"IDADE", "ACIMA DE 48 MESES"},
        {"IDADE_MESES", "999"},
        {"RACA", "CRUZAMENTO INDUSTRIAL"},
        {"GENERO", "NOVILHO PRECOCE"},
        {"CLASSIFICACAO", "EX"},
        {"HABILITACAO", "UNIÃO EUR"},
        {"EMPRESA", "FRIGORÍFICO VALE DO PANTANAL"},
        {"SIF", "9999"},
        {"GTA", "123456-SÉRIE B"},
    };
    return a;
}

// The station writes the tag and the badge itself: a wider column never holds more.
const QHash<QString, int>& formasEstacao() {
    static const QHash<QString, int> f = {
        {"BRINCO", 15}, {"NUMERO_BRINCO", 15}, {"SISBOV", 15}, {"CRACHA", 6}};
    return f;
}

// Names whose values are numbers even when the column is text.
bool carregaNumero(const QString& nome) {
    static const QSet<QString> partes = {"ID",  "NR",        "NUM",    "NUMERO", "COD",    "CODIGO",
                                         "SEQ", "SEQUENCIA", "BRINCO", "CRACHA", "SISBOV", "LOTE",
                                         "SIF", "CNPJ",      "CPF",    "CEP",    "MESES"};
    // Whole parts between underscores are compared: NR_LOTE matches, while PILOTE does not.
    for (const QString& p : nome.toUpper().split('_', Qt::SkipEmptyParts))
        if (partes.contains(p)) return true;
    return false;
}

// Accented capitals in words, n characters: wide letters with marks above and below.
QString textoAcentuado(int n) {
    static const QString palavras = QStringLiteral("AÇÃO ÉPICA ÚNICA MÃE ");
    QString t;
    while (t.size() < n)
        t += palavras;
    t.truncate(n);
    // For n = 5 the cut gives "AÇÃO " and the last blank becomes Ã, so the text fills its full
    // width when drawn. For n = 0 the text is empty and this index is not reached.
    if (t.endsWith(' ')) t[n - 1] = QChar(0xC3); // Ã: no blank at the end
    return t;
}

bool numero(QMetaType t) {
    switch (t.id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

const QRegularExpression& campoModelo() {
    // Group 1 is the optional UNICODE prefix and group 2 the bare name, so "<<UNICODE RACA>>"
    // gives RACA. A name cannot hold angle brackets, which keeps a match within one field.
    static const QRegularExpression re(QStringLiteral("<<(UNICODE )?([^<>]+)>>"));
    return re;
}

#ifdef PCR_COM_ZXING
QStringList lerZxing(const QImage& imagem) {
    const QImage cinza = imagem.convertToFormat(QImage::Format_Grayscale8);
    // The view only points at cinza's pixels, so cinza must outlive it. The row stride is passed
    // because QImage pads its rows to four bytes.
    const ZXing::ImageView vista(cinza.constBits(), cinza.width(), cinza.height(), ZXing::ImageFormat::Lum,
                                 int(cinza.bytesPerLine()));
    QStringList out;
    // Each pass gives at most one code, so a picture yields at most one linear and one matrix
    // text. That is why problemas hands over a cut-out around one code and not the whole label.
    for (const auto formatos : {ZXing::BarcodeFormat::LinearCodes, ZXing::BarcodeFormat::MatrixCodes}) {
        ZXing::DecodeHints dicas;
        dicas.setTryHarder(true);
        dicas.setTryRotate(true);
        dicas.setFormats(formatos);
        const auto res = ZXing::ReadBarcode(vista, dicas);
        if (res.isValid()) out << QString::fromStdWString(res.text());
    }
    return out;
}
#endif

// The parameters the station sets on a layout's statement, with the types it binds them with.
QVariant valorEstacao(const QString& nome, int empresa) {
    // An invalid QVariant means the station does not supply the parameter. The values themselves
    // matter little, since the query returns no rows; their types must suit the statement.
    const QString n = nome.toUpper();
    if (n == QLatin1String("ID_REGISTRO_ABATE")) return 0.0;
    if (n == QLatin1String("CRACHA")) return QStringLiteral("0");
    if (n == QLatin1String("DATA_ABATE")) return QDateTime(QDate::currentDate(), QTime(0, 0));
    if (n == QLatin1String("EMPRESA")) return double(empresa);
    return QVariant();
}

// While rodou is false colunas is empty, and verificar falls back to samples chosen by name.
struct TSondagem {
    bool rodou = false;
    QList<TColunaAmostra> colunas;
    QStringList erros, avisos;
};

// The columns of a layout's statement and their declared sizes: the statement run, bound as
// the station binds it, inside a query that gives no rows.
TSondagem sondar(const QString& sql, int empresa) {
    TSondagem r;
    // A trailing ';' stays: Oracle refuses it in a statement, and so does the query around it.
    const QString miolo = sql.trimmed();
    // The line breaks keep a comment at either end of the statement inside it.
    Query q(DBXConnection(),
            QStringLiteral("SELECT * FROM (\n") + miolo + QStringLiteral("\n) Q WHERE 1 = 0"));
    // Query::exec puts this name on an error in place of the calling routine's.
    q.setNome(QStringLiteral("SQL do layout"));
    for (const QString& nome : EtiquetaZPL::nomesParametros(miolo))
        if (!valorEstacao(nome, empresa).isValid())
            r.avisos << QStringLiteral(
                            "a estação não informa o parâmetro :%1 do comando SQL (informa "
                            "ID_REGISTRO_ABATE, CRACHA, DATA_ABATE e EMPRESA): impresso por ela, o "
                            "layout para em \"Parâmetro (%1) ... não previsto\"")
                            .arg(nome);
    // Each spelling of a name is its own placeholder to the driver.
    for (const QString& nome : SqlDialect::bindNames(q.sql())) {
        // A parameter the station does not supply is bound as null: Query refuses a statement with
        // an unbound placeholder, and the columns could then not be learned.
        const QVariant v = valorEstacao(nome, empresa);
        if (v.isValid())
            q.bind(nome, v);
        else
            q.bindNull(nome);
    }
    // A failing statement becomes an entry in erros, so the caller can go on to the next layout.
    try {
        q.exec();
    } catch (const AppError& e) {
        r.erros << QStringLiteral("o comando SQL do layout falha: %1").arg(e.message());
        return r;
    }
    r.rodou = true;
    // The column descriptions come even though no row does. A size is -1 where the driver declares
    // none, as for 64-bit integers, which Query also types as double.
    for (int i = 0; i < q.fieldCount(); ++i)
        r.colunas << TColunaAmostra{q.fieldNames()[i], q.fieldType(i), q.fieldLength(i), q.fieldScale(i)};
    return r;
}

} // namespace

Leitor leitorPadrao() {
#ifdef PCR_COM_ZXING
    return lerZxing;
#else
    // Gives an empty function: problemas then skips the reading and verificar says so once in the
    // report.
    return nullptr;
#endif
}

// Takes each field through the edge, block, accent and overlap checks, then barcodes through quiet
// zone and reading. One field can give several problems; the preview's own warnings follow at the
// end as non-errors.
QList<TProblema> problemas(const TPreviaEtiqueta& previa, const Leitor& leitor) {
    QList<TProblema> out;
    auto erro = [&](const QString& t) { out << TProblema{true, t}; };
    const QList<TCampoPrevia>& campos = previa.campos;
    for (int i = 0; i < campos.size(); ++i) {
        const TCampoPrevia& c = campos[i];
        // A page number outside the list gives a null image, whose empty rectangle contains no
        // field, so the field is reported as past the edge.
        const QImage pagina = previa.paginas.value(c.pagina);
        const QRect etiqueta = pagina.rect();
        if (!etiqueta.contains(c.caixa))
            erro(QStringLiteral("%1 passa da borda da etiqueta (%2; a etiqueta tem %3 x %4 pontos)")
                     .arg(resumo(c), caixa(c.caixa))
                     .arg(etiqueta.width())
                     .arg(etiqueta.height()));
        if (c.linhasDemais > 0)
            erro(QStringLiteral("%1 não cabe no bloco ^FB: %2 linha(s) a mais, impressa(s) sobre a última")
                     .arg(resumo(c))
                     .arg(c.linhasDemais));
        if (c.naoAscii)
            erro(QStringLiteral("%1 tem acentos e a etiqueta não usa ^CI28 (UTF-8): a impressora troca os "
                                "caracteres")
                     .arg(resumo(c)));
        // Text may sit inside a box or on a line; over a graphic's dots it does not read.
        auto grafico = [](const TCampoPrevia& f) {
            return f.forma && (f.comando == QLatin1String("^XG") || f.comando == QLatin1String("^GF"));
        };
        // Starting at i + 1 reports each pair once.
        if (!c.forma || grafico(c))
            for (int j = i + 1; j < campos.size(); ++j) {
                const TCampoPrevia& o = campos[j];
                // Two shapes are never compared, and a shape that is not a graphic is left out on
                // either side. What remains is text or code against another, and either against a
                // graphic.
                if ((o.forma && (c.forma || !grafico(o))) || o.pagina != c.pagina ||
                    !c.caixa.intersects(o.caixa))
                    continue;
                erro(QStringLiteral("%1 e %2 se sobrepõem (%3)")
                         .arg(resumo(c), resumo(o), caixa(c.caixa.intersected(o.caixa))));
            }
        if (!c.barras) continue;
        if (c.zonaQuieta > 0) {
            // Along the bars; a two-dimensional code both ways.
            QList<bool> sentidos{c.orientacao == 'R' || c.orientacao == 'B'};
            if (c.bidimensional) sentidos = {false, true};
            for (bool vertical : sentidos) {
                const auto [antes, depois] = folgas(c, campos, pagina.size(), vertical);
                // A gap may be negative when the code passes the label's edge; the message shows
                // it as 0.
                if (antes >= c.zonaQuieta && depois >= c.zonaQuieta) continue;
                erro(QStringLiteral(
                         "%1: zona de silêncio de %2 e %3 pontos, o leitor precisa de %4 de cada lado")
                         .arg(resumo(c))
                         .arg(qMax(0, antes))
                         .arg(qMax(0, depois))
                         .arg(c.zonaQuieta));
                // One message per code is enough, even when a two-dimensional code lacks blank
                // both ways.
                break;
            }
        }
        if (!leitor) continue;
        // Read as a scanner aimed at this code: the code and its quiet zone, what of it is on the label.
        const int margem = qMax(c.zonaQuieta, 10 * qMax(1, c.modulo));
        // The margin is the larger of the quiet zone and ten modules: quiet zone 0 with module 3
        // gives 30 dots, quiet zone 40 with module 3 gives 40.
        const QRect janela = c.caixa.adjusted(-margem, -margem, margem, margem).intersected(etiqueta);
        // An empty window must not reach copy, which returns the whole picture for a null
        // rectangle and could let another code be read here.
        const QStringList lidos = janela.isEmpty() ? QStringList() : leitor(pagina.copy(janela));
        // A neighbour inside the window may be read too, so it is enough that this code's content
        // is among the texts.
        if (!lidos.contains(c.conteudo))
            erro(lidos.isEmpty() ? QStringLiteral("%1 não é lido na pré-visualização a %2 dpi")
                                       .arg(resumo(c))
                                       .arg(previa.dpi)
                                 : QStringLiteral("%1 é lido como \"%2\"")
                                       .arg(resumo(c), lidos.join(QStringLiteral("\", \""))));
    }
    for (const QString& a : previa.avisos)
        out << TProblema{false, a};
    return out;
}

QString valorAmostra(const QString& coluna) {
    const QString nome = coluna.trimmed().toUpper();
    const auto it = amostras().constFind(nome);
    if (it != amostras().constEnd()) return it.value();
    // An unlisted column shows its own name, which keeps it recognisable on the picture:
    // "Observacao" gives "AÇÃO OBSERVACAO".
    return QStringLiteral("AÇÃO %1").arg(nome);
}

QString valorAmostra(const TColunaAmostra& c) {
    const QString nome = c.nome.trimmed().toUpper();
    const bool ehNumero = numero(c.tipo);
    // Without a declared size the type decides first, then the name. A listed name keeps its own
    // sample, so DATA_ABATE typed as date and time still shows the date alone.
    if (c.tamanho <= 0) {
        if (c.tipo.id() == QMetaType::QDate) return QStringLiteral("28/12/2026");
        if (c.tipo.id() == QMetaType::QDateTime && !amostras().contains(nome))
            return QStringLiteral("28/12/2026 23:59:59");
        if (ehNumero && !amostras().contains(nome)) return QString(10, '9');
        return valorAmostra(nome);
    }
    const int casas = ehNumero ? qMax(0, c.casas) : 0;
    // The size of a number counts its decimals: size 10 with 2 decimals leaves 8 whole digits,
    // "99999999" and then "99" after the locale's separator.
    const int digitos = c.tamanho - casas;
    // Comes before the number rule so that a wide column does not widen the badge: CRACHA with 10
    // digits gives "999999", with 4 digits "9999".
    if (formasEstacao().contains(nome)) return amostras().value(nome).left(qMax(1, digitos));
    if (ehNumero) {
        // A number with only decimals, such as size 2 with 2 decimals, still gets a leading zero.
        QString t = digitos > 0 ? QString(digitos, '9') : QStringLiteral("0");
        if (casas > 0) t += QLocale().decimalPoint() + QString(casas, '9');
        return t;
    }
    // A text COD_RACA of size 6 gives "999999" and not words, which matters where a barcode takes
    // only digits.
    if (carregaNumero(nome)) return QString(c.tamanho, '9');
    // A date written as text: as the module writes dates, then the time.
    if (nome.split('_').contains(QStringLiteral("DATA")))
        return QStringLiteral("28/12/2026 23:59:59").left(c.tamanho);
    return textoAcentuado(c.tamanho);
}

QString preencherAmostra(const QString& modelo, const QList<TColunaAmostra>& colunas,
                         QStringList* semColuna) {
    // As the engine fills a label: containment in exact case, every occurrence in any case.
    QString etiqueta = modelo;
    for (const TColunaAmostra& c : colunas) {
        const QString campo = QStringLiteral("<<") + c.nome + QStringLiteral(">>");
        if (etiqueta.contains(campo, Qt::CaseSensitive))
            etiqueta.replace(campo, valorAmostra(c), Qt::CaseInsensitive);
        // The column holds four hexadecimal digits per character.
        const QString unicode = QStringLiteral("<<UNICODE ") + c.nome + QStringLiteral(">>");
        // With a declared size of 40 the sample has 10 characters, and a size below 4 still gives
        // one.
        if (etiqueta.contains(unicode, Qt::CaseSensitive))
            etiqueta.replace(unicode,
                             c.tamanho > 0 ? textoAcentuado(qMax(1, c.tamanho / 4)) : valorAmostra(c.nome),
                             Qt::CaseInsensitive);
    }
    // What still matches the pattern now named no column in its exact spelling. The text is
    // rebuilt from the pieces between matches, so inserted samples are not scanned again.
    QString out;
    qsizetype ultimo = 0;
    auto it = campoModelo().globalMatch(etiqueta);
    while (it.hasNext()) {
        const auto m = it.next();
        if (semColuna && !semColuna->contains(m.captured(0))) *semColuna << m.captured(0);
        out += etiqueta.mid(ultimo, m.capturedStart() - ultimo);
        out += valorAmostra(m.captured(2));
        ultimo = m.capturedEnd();
    }
    // Adds the tail after the last field, or the whole text when there was none.
    out += etiqueta.mid(ultimo);
    return out;
}

// Used when the statement did not run: with no columns known, a wrong name cannot be told from a
// right one, so none is collected.
QString preencherAmostra(const QString& modelo) {
    QString out;
    qsizetype ultimo = 0;
    auto it = campoModelo().globalMatch(modelo);
    while (it.hasNext()) {
        const auto m = it.next();
        out += modelo.mid(ultimo, m.capturedStart() - ultimo);
        out += valorAmostra(m.captured(2));
        ultimo = m.capturedEnd();
    }
    out += modelo.mid(ultimo);
    return out;
}

// Failures of the queries made here are not caught and end the check; only a layout's own
// statement is turned into a report line.
TResultado verificar(const QString& pasta, const std::function<void(const QString&)>& linha,
                     const Leitor& leitor) {
    TResultado r;
    QDir().mkpath(pasta);
    QFile arquivo(QDir(pasta).filePath(QStringLiteral("relatorio.txt")));
    // If the file cannot be opened the check still runs, and its lines go to linha alone.
    const bool comArquivo = arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    // Declared after arquivo so that it is destroyed first and flushes its buffer while the file
    // is still open.
    QTextStream relatorio(&arquivo);
    // The marks passed in are padded to seven characters to line up the subjects.
    auto emitir = [&](const char* marca, const QString& assunto, const QString& texto) {
        const QString l = QStringLiteral("%1 %2: %3").arg(QLatin1String(marca), assunto, texto);
        if (linha) linha(l);
        if (comArquivo) relatorio << l << '\n';
    };

    const int empresa = EmpresaSessao();
    // The resolutions the company's printers use (a station without parameters prints at 203 dpi).
    QStringList resolucoes;
    {
        Query q(DBXConnection(), QStringLiteral("SELECT DISTINCT RESOLUCAO_IMPRESSORA_ZEBRA\n"
                                                "  FROM VORTA_PCP.PARAMETRO_BALANCA\n"
                                                " WHERE CODIGO_EMPRESA = :EMPRESA"));
        q.bind(QStringLiteral("EMPRESA"), double(empresa));
        q.exec();
        for (q.first(); !q.eof(); q.next()) {
            const QString res = q.text(QStringLiteral("RESOLUCAO_IMPRESSORA_ZEBRA")).trimmed();
            // DISTINCT compares the stored text, so values that differ only in outer blanks are
            // merged here after trimming.
            if (!resolucoes.contains(res)) resolucoes << res;
        }
        if (resolucoes.isEmpty()) resolucoes << QStringLiteral("1");
        resolucoes.sort();
    }
    PreviaZpl::Graficos graficos = EtiquetasEstacao::graficosDoBanco();
    if (!leitor)
        emitir(
            "[aviso]", QStringLiteral("Leitura dos códigos"),
            QStringLiteral("este módulo não tem leitor de códigos de barras: a leitura não foi conferida"));

    Query q(
        DBXConnection(),
        QStringLiteral(
            "SELECT ID_LAYOUT_EXP, DESCRICAO, NOVO_LAYOUT, SQL, LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300DPI,\n"
            "       LAYOUT_ETIQUETA_600DPI\n"
            "  FROM VORTA_VEN.LAYOUT_EXP\n"
            " WHERE ATIVO = 1 AND (CODIGO_EMPRESA = :EMPRESA OR CODIGO_EMPRESA IS NULL)\n"
            " ORDER BY ID_LAYOUT_EXP"));
    q.bind(QStringLiteral("EMPRESA"), double(empresa));
    q.exec();
    for (q.first(); !q.eof(); q.next()) {
        const qint64 id = qint64(q.value(QStringLiteral("ID_LAYOUT_EXP")).toDouble());
        const QString assunto =
            QStringLiteral("Layout %1 (%2)").arg(id).arg(q.text(QStringLiteral("DESCRICAO")).trimmed());
        // Counted before the kind is checked, so text layouts are part of the total.
        ++r.layouts;
        if (q.value(QStringLiteral("NOVO_LAYOUT")).toDouble() != 1) {
            emitir("[ok]   ", assunto,
                   QStringLiteral("layout de texto (linhas de campos fixos), sem ZPL a conferir"));
            continue;
        }
        // The longest values the statement's columns hold; by name where it does not run.
        const TSondagem sondagem = sondar(q.text(QStringLiteral("SQL")), empresa);
        // The statement is shared by all resolutions, so its findings are reported once, before
        // the loop over them.
        for (const QString& e : sondagem.erros) {
            ++r.erros;
            emitir("[erro] ", assunto, e);
        }
        for (const QString& a : sondagem.avisos) {
            ++r.avisos;
            emitir("[aviso]", assunto, a);
        }
        for (const QString& res : resolucoes) {
            const int dpi = PreviaZpl::dpiDaResolucao(res);
            // Any value other than 2 or 3, a blank one included, takes the base column.
            const QString coluna = res == QLatin1String("2")   ? QStringLiteral("LAYOUT_ETIQUETA_300DPI")
                                   : res == QLatin1String("3") ? QStringLiteral("LAYOUT_ETIQUETA_600DPI")
                                                               : QStringLiteral("LAYOUT_ETIQUETA");
            const QString onde = QStringLiteral("%1, %2 dpi").arg(assunto).arg(dpi);
            const QString modelo = q.text(coluna);
            // A missing template is an error only for a resolution in use; the other columns are
            // not looked at.
            if (modelo.trimmed().isEmpty()) {
                ++r.erros;
                emitir("[erro] ", onde,
                       QStringLiteral("sem código ZPL para %1 dpi, a resolução de impressoras "
                                      "da empresa %2")
                           .arg(dpi)
                           .arg(empresa));
                continue;
            }
            QStringList semColuna;
            const QString etiqueta = sondagem.rodou ? preencherAmostra(modelo, sondagem.colunas, &semColuna)
                                                    : preencherAmostra(modelo);
            for (const QString& campo : semColuna) {
                ++r.erros;
                emitir(
                    "[erro] ", onde,
                    QStringLiteral("%1 não é coluna do comando SQL (o nome vale com as mesmas maiúsculas): "
                                   "a etiqueta sai com o texto \"%1\"")
                        .arg(campo));
            }
            const TPreviaEtiqueta previa = PreviaZpl::renderizar(etiqueta, dpi, &graficos);
            QStringList imagens;
            // One page gives a name like layout-12-300dpi.png; several pages add a number from 1,
            // as in layout-12-300dpi-2.png.
            for (int i = 0; i < previa.paginas.size(); ++i) {
                const QString nome =
                    previa.paginas.size() == 1
                        ? QStringLiteral("layout-%1-%2dpi.png").arg(id).arg(dpi)
                        : QStringLiteral("layout-%1-%2dpi-%3.png").arg(id).arg(dpi).arg(i + 1);
                previa.paginas[i].save(QDir(pasta).filePath(nome));
                imagens << nome;
            }
            const QList<TProblema> lista = problemas(previa, leitor);
            int errosAqui = 0;
            for (const TProblema& p : lista) {
                if (p.erro) {
                    ++r.erros;
                    ++errosAqui;
                    emitir("[erro] ", onde, p.texto);
                } else {
                    ++r.avisos;
                    emitir("[aviso]", onde, p.texto);
                }
            }
            // errosAqui counts only what problemas found, so unknown fields and statement errors
            // are tested apart. Warnings do not withhold the ok line.
            if (errosAqui == 0 && semColuna.isEmpty() && sondagem.erros.isEmpty())
                emitir("[ok]   ", onde,
                       QStringLiteral("imprime como mostrado em %1").arg(imagens.join(", ")));
        }
    }
    const QString fim = QStringLiteral("Resultado: %1 layout(s), %2 erro(s), %3 aviso(s).")
                            .arg(r.layouts)
                            .arg(r.erros)
                            .arg(r.avisos);
    // Written without emitir, since the closing line has neither mark nor subject.
    if (linha) linha(fim);
    if (comArquivo) relatorio << fim << '\n';
    return r;
}

} // namespace VerificaEtiquetas
