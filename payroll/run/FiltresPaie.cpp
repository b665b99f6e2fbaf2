#include "payroll/run/FiltresPaie.h"

#include "platform/layout/LayoutControl.h"

#include <QtWidgets/QLabel>

QLabel *AjouterFiltrePaie(TLayoutGroup *ALigne, QWidget *AEditeur, const QString &ALegende) {
    const QString nom = AEditeur->objectName();
    TLayoutGroup *g = ALigne->AddGroup(QStringLiteral("grp") + nom);
    g->SetShowCaption(false);
    g->SetShowBorder(false);
    g->SetDirection(ldVertical);
    auto *l = new QLabel(ALegende);
    l->setObjectName(QStringLiteral("lb") + nom);
    g->AddItem(QStringLiteral("itmlb") + nom, l)->SetShowCaption(false);
    g->AddItem(QStringLiteral("itm") + nom, AEditeur)->SetShowCaption(false);
    return l;
}
