/*
 * Builds captioned filter editors for a payroll list, fills their combos from SQL alongside a
 * parallel id list, and supplies the handler that reports a failed load.
 */
#include "payroll/run/FiltresPaie.h"

#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgSql.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QLabel>

QLabel *AjouterFiltrePaie(TLayoutGroup *ALigne, QWidget *AEditeur, const QString &ALegende) {
    // The editor's object name suffixes the group, label and item names, so it must be set before
    // the call.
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

void RemplirComboFiltre(TKvComboBox *ACombo, QList<TGUID> &AIds, const QString &ATous, const char *ASql,
                        const TGUID &AChoix, bool AUnique) {
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(ASql), true);
    q->Execute();
    // Cleared only after Execute, so a query that raises leaves the previous choices intact.
    AIds.clear();
    ACombo->BeginUpdate();
    ACombo->ClearItems();
    // The empty id pairs with ATous at index 0, keeping combo indexes equal to AIds indexes.
    AIds << TGUID::Empty();
    ACombo->AddItem(ATous);
    for (; !q->Eof(); q->Next()) {
        AIds << q->AsUuid(0);
        ACombo->AddItem(q->AsString(1));
    }
    int i = AChoix.IsEmpty() ? 0 : int(AIds.indexOf(AChoix));
    // With one row, AIds.size() is 2: an empty or unknown AChoix (index 0 or -1) then selects row
    // 1.
    if (i <= 0 && AUnique && AIds.size() == 2)
        i = 1;
    ACombo->SetItemIndex(i < 0 ? 0 : i);
    ACombo->EndUpdate();
}

std::function<void(const std::exception &)> EchecListePaie(TFrBasekvSqlGrid *AFrame, QLabel *AEtat,
                                                           const QString &AOrigine) {
    // Captures bare pointers: the frame and label must outlive the handler.
    return [AFrame, AEtat, AOrigine](const std::exception &e) {
        AFrame->InfoParams()->flgError = true;
        TKv7PgSqlGridView *v = AFrame->view();
        JournaliserEchec(AOrigine, [v] { v->CloseSql(); });
        AEtat->setText(MessageUtilisateur(e));
        ErrorSink::Journaliser(e, AOrigine);
        Prompts::ShowError(MessageUtilisateur(e));
    };
}
