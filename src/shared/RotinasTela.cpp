#include "shared/RotinasTela.h"

#include "forms/Dialogs.h"
#include "module/Falhas.h"
#include "shared/ComPort.h"
#include "shared/PortSetupDialog.h"
#include "shared/U_ParametrizacaoPeriferico.h"

#include <QVariant>
#include <QWidget>

void OrganizaToolBar(QWidget* toolBar) {
    QList<QWidget*> controls;
    for (QObject* o : toolBar->children())
        if (auto* w = qobject_cast<QWidget*>(o)) controls << w;
    const int n = int(controls.size());
    int pos = 0;
    for (int t = 0; t < n; ++t) {
        for (QWidget* w : controls) {
            const QVariant tag = w->property("Tag");
            if (tag.isValid() && tag.toInt() == t) {
                if (!w->isHidden()) {
                    w->move(pos, w->y());
                    pos += w->width();
                }
                break;
            }
        }
    }
}

void ReconfiguraPortaLeitor(ComPort* porta, QWidget* parent) {
    if (!porta) return;
    try {
        if (porta->connected()) porta->close();
        PortSetupDialog::Execute(*porta, parent);
        GravaConfiguracaoPorta(porta, PastaConfiguracaoPorta(), QStringLiteral("PORT.INI"));
        porta->open();
    } catch (const std::exception& e) {
        // The port stays closed; its LED shows it, the warning says why.
        Dialogs::warning(MensagemDe(e), QStringLiteral(".:: Advertência ::."));
    }
}

void InstalarAvisosPerifericoNaTela() {
    DefinirAvisoPeriferico(
        [](const QString& texto, const QString& titulo) { Dialogs::warning(texto, titulo); });
}
