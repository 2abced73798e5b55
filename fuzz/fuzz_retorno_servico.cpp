// Replies of the traceability service as any server or proxy might send them: the body decoded
// by its content type, the error text of a refused request, whether a reply refuses ("success"
// false) and in which words, the login token, and secrets masked out of what is logged.
#include "Fuzz.h"
#include "module/Mascara.h"
#include "traceability/UFalhaServico.h"
#include "traceability/UHttpCliente.h"
#include "traceability/UMetodosECOTRACE.h"
#include "traceability/URetornoEcotrace.h"

using namespace RetornoEcotrace;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::iniciarAplicacao();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider d(data, size);
    const int status = d.ConsumeIntegralInRange(100, 599);
    const QByteArray tipo =
        d.ConsumeBool() ? QByteArray("application/json; charset=utf-8") : Fuzz::bytes(d, 40);
    const QString linhaStatus = Fuzz::latin1(d, 40);
    const QString segredo = Fuzz::utf8(d, 12);
    const QByteArray corpo = Fuzz::bytes(d, 4096);

    THttpResposta r;
    r.status = status;
    r.statusLine = linhaStatus;
    r.corpo = corpo;
    r.tipoConteudo = tipo;
    const QString texto = r.texto();

    const EHttpProtocolo erro(linhaStatus, status, corpo, tipo);
    Fuzz::verificar(erro.bodyText() == texto, "one decoding for replies and error bodies");
    const QString mensagem = mensagemDoCorpo(erro, {"error", "message", "code"});
    if (!linhaStatus.isEmpty() && texto.trimmed().isEmpty())
        Fuzz::verificar(mensagem == linhaStatus, "an empty error body gives the status line", mensagem);

    // What an operation's reply check and a login read of the reply.
    QJsonObject o;
    if (leObjeto(texto, o)) {
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString t = textoJson(it.value());
            if (it.value().isString()) Fuzz::verificar(t == it.value().toString(), "strings as they are");
        }
        if (sucessoFalso(o)) {
            const QString recusa = mensagemDoObjeto(o, texto);
            Fuzz::verificar(o.contains(QStringLiteral("success")), "a refusal says so");
            TextoLegivel(recusa);
        }
        if (o.contains(QStringLiteral("token"))) textoJson(o.value(QStringLiteral("token")));
    }
    const QString legivel = TextoLegivel(texto, d.ConsumeIntegralInRange(0, 300));
    mensagemSocket(legivel);
    TFMXEcoTrace::MontaJSONErro(mensagem);

    // Whatever the reply, a secret never reaches the log in the clear.
    if (segredo.size() >= 4 && !segredo.contains('*') && segredo.trimmed() == segredo) {
        const QString mascarado = MascaraSegredos(texto, {segredo});
        Fuzz::verificar(!mascarado.contains(segredo), "secret masked", segredo);
    }
    return 0;
}
