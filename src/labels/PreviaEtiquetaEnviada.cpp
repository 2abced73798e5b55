/*
 * Redraws a sent label from its texts, one render for each, joined into a single preview. The
 * graphics stored in the database are loaded first, because a text can recall them by name with
 * ^XG.
 */
#include "labels/PreviaEtiquetaEnviada.h"

#include "module/Database.h"
#include "module/U_Global_Library.h"

PreviaZpl::Graficos EtiquetasEstacao::graficosDoBanco() {
    Query q(DBXConnection(),
            QStringLiteral("SELECT ARQUIVO FROM VORTA_PCP.ARQUIVOS_GRF ORDER BY ID_ARQUIVOS_GRF"));
    q.exec();
    PreviaZpl::Graficos g;
    for (q.first(); !q.eof(); q.next())
        PreviaZpl::carregarGraficos(q.text("ARQUIVO"), g);
    return g;
}

TPreviaEtiqueta PreviaEtiquetaEnviada(const TEtiquetaEnviada& etiqueta) {
    PreviaZpl::Graficos graficos = EtiquetasEstacao::graficosDoBanco();
    TPreviaEtiqueta p;
    p.dpi = etiqueta.dpi;
    for (const QString& t : etiqueta.textos) {
        const TPreviaEtiqueta uma = PreviaZpl::renderizarEtiqueta(t, etiqueta.dpi, &graficos);
        for (TCampoPrevia c : uma.campos) {
            // Pages of one text are numbered from 0, so they shift past those already joined: with
            // two pages there, page 0 becomes 2.
            c.pagina += int(p.paginas.size());
            p.campos << c;
        }
        p.paginas += uma.paginas;
        for (const QString& a : uma.avisos)
            if (!p.avisos.contains(a)) p.avisos << a;
        p.copias = uma.copias;
    }
    return p;
}
