/*
 * Opens the program's windows by class and runs the actions that user lists offer on a row.
 * Registration fills two process-wide lists, and InscrireFenetre can feed both in one call. A row
 * action goes from TUserListeActions::execute to its item, which calls a procedure or passes the
 * record id on to Formes().execute. That call finds the registered item by class, fills a
 * parameters object, checks visibility, then brings an open MDI window forward, runs a dialog or
 * places a new tab. Reusing and placing tabs both need the main window from SetFormesMainForm and
 * an MDI area inside it.
 */
#include "framework/Formes.h"

#include "data/KvGroupRights.h"
#include "framework/InterfaceShell.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {

// The QPointer becomes null when the main window is destroyed, so a late caller of FormesMainForm
// gets nullptr instead of a dangling pointer. Being a local static, it is built on first use and
// does not depend on the initialisation order of other units.
QPointer<QWidget> &MainFormRef() {
    static QPointer<QWidget> mainForm;
    return mainForm;
}

QString U(const char *s) {
    return QString::fromUtf8(s);
}

} // namespace

// Sub-windows whose widget is not a TFoBase are left out, and a main window without an MDI area
// gives an empty list. mainForm itself must not be null.
QList<TFoBase *> FenetresMdi(QWidget *mainForm) {
    QList<TFoBase *> result;
    if (QMdiArea *area = mainForm->findChild<QMdiArea *>())
        for (QMdiSubWindow *sub : area->subWindowList(QMdiArea::CreationOrder))
            if (auto *w = dynamic_cast<TFoBase *>(sub->widget()))
                result.append(w);
    return result;
}

void MontrerFenetreMdi(TFoBase *w) {
    w->show();
    // A window placed by PlacerFenetreMdi has the QMdiSubWindow as its parent, and it is that tab
    // which must be shown and activated. A window outside an MDI area skips this block and is just
    // shown and raised.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()); sub && sub->mdiArea()) {
        sub->show();
        sub->mdiArea()->setActiveSubWindow(sub);
    }
    w->raise();
    w->activateWindow();
}

// Falls back to the raw type name when demangling fails. With the Itanium ABI, "11TFoKvPrompt"
// becomes "TFoKvPrompt". The result is also a lookup key: ActionByClassName and the fixed table of
// user-list windows are compared with it.
QString NomDeClasse(const std::type_info &AType) {
    int status = 0;
    char *name = abi::__cxa_demangle(AType.name(), nullptr, nullptr, &status);
    const QString result = QString::fromLatin1(status == 0 && name ? name : AType.name());
    // __cxa_demangle allocates with malloc, so the buffer is ours to free once its text is copied.
    // After a failure name is null, which free accepts.
    std::free(name);
    return result;
}

QWidget *FormesMainForm() {
    return MainFormRef().data();
}

void SetFormesMainForm(QWidget *AMainForm) {
    MainFormRef() = AMainForm;
}

// Does nothing without a main window, an MDI area or a window to place; the window then stays as
// it was created.
void PlacerFenetreMdi(TFoBase *AFenetre) {
    QWidget *owner = FormesMainForm();
    QMdiArea *area = owner ? owner->findChild<QMdiArea *>() : nullptr;
    if (!area || !AFenetre)
        return;
    // addSubWindow wraps the window in a new QMdiSubWindow and makes that its parent, a link that
    // FenetresMdi and MontrerFenetreMdi both rely on.
    QMdiSubWindow *sub = area->addSubWindow(AFenetre);
    // The tab goes with the window when the window frees itself.
    QObject::connect(AFenetre, &QObject::destroyed, sub, &QObject::deleteLater);
    sub->show();
    area->setActiveSubWindow(sub);
}

// ---------------------------------------------------------------------------------------------
// Window registry

void TFormes::AddAction(const TGUID &aGUID, const TFormeClasse &aBaseClass,
                        const TCustomInfoParamsClass &AInfoClass) {
    // Both halves are required: the class creates the window and AInfoClass creates the parameters
    // that execute fills and checks. The message names whichever half was given, to help find the
    // faulty registration.
    if (aBaseClass.IsNull() || !AInfoClass) {
        QString msg = QStringLiteral("Erreur interne: BaseClass et InfoClass ne peuvent etre nil\r");
        if (!aBaseClass.IsNull())
            msg += QStringLiteral("FoBase: ") + aBaseClass.ClassName();
        if (AInfoClass) {
            // A throwaway object created without an owner, just to read its class name for the
            // message.
            const auto probe = AInfoClass(nullptr);
            msg += QStringLiteral(" Infoparams: ") + NomDeClasse(typeid(*probe));
        }
        throw Exception(msg);
    }
    // The class alone is the key here, so one window class cannot be registered twice, even under
    // another GUID.
    if (ActionByClass(aBaseClass))
        throw Exception(QStringLiteral("Erreur interne : Action class ") + aBaseClass.ClassName() +
                        QStringLiteral(" existe déjà"));
    // Items are held by pointer, so a TFormeItem returned by a lookup stays valid when the vector
    // grows.
    FItems.push_back(std::make_unique<TFormeItem>(aGUID, aBaseClass, AInfoClass));
}

// A null descriptor matches nothing, because AddAction refuses null classes.
TFormeItem *TFormes::ActionByClass(const TFormeClasse &aBaseClass) {
    for (auto &item : FItems)
        if (item->BaseClasses() == aBaseClass)
            return item.get();
    return nullptr;
}

TFormeItem *TFormes::ActionByClassName(const QString &AClassName) {
    for (auto &item : FItems)
        if (item->BaseClasses().ClassName() == AClassName)
            return item.get();
    return nullptr;
}

QString TexteClasseNonTrouvee(const QString &AClassName) {
    return QStringLiteral("Erreur Internne : classe ") + AClassName + QStringLiteral(" non trouvée");
}

TFoBase *TFormes::execute(const TFormeClasse &aBaseClass, const TFillInfoParamsProc &aInput,
                          const TFillInfoParamsProc &aOutPut, bool aMultiFenetre) {
    TFormeItem *item = ActionByClass(aBaseClass);
    if (!item)
        throw Exception(TexteClasseNonTrouvee(aBaseClass.ClassName()));
    return item->execute(aInput, aOutPut, aMultiFenetre);
}

// Two separate things decide how the window is used. aOutPut sets the modal flag handed to Create
// and rules out reusing an open window, while the created window's own FormStyle decides whether
// it is run as a dialog or placed as a tab.
TFoBase *TFormeItem::execute(const TFillInfoParamsProc &aInput, const TFillInfoParamsProc &aOutPut,
                             bool aMultiFenetre) {
    const TFormeClasse &cls = FBaseClass;
    // The registry's own parameters object; every window keeps a copy of it.
    std::unique_ptr<TCustomInfoParams> params;
    if (FInfoParamsClass) {
        params = FInfoParamsClass(nullptr);
        // The caller fills the parameters before the visibility test, so isVisible can take the
        // requested record into account.
        if (aInput)
            aInput(*params);
        if (!params->isVisible())
            throw Exception(QStringLiteral("Permission refusée"));
    }
    const bool modal = bool(aOutPut);
    QWidget *owner = FormesMainForm();

    // Reuse needs a main window to search, no result to hand back and no request for a separate
    // window.
    if (!aOutPut && owner && !aMultiFenetre) {
        for (TFoBase *child : FenetresMdi(owner)) {
            // Windows of a derived class also qualify, since the test is a dynamic_cast and not an
            // exact type match.
            if (!cls.InheritsFrom(child))
                continue;
            if (params) {
                // The open window must show the same record according to Compare. One without
                // parameters is passed over, so asking for record B while only A is open goes on
                // to create a second window.
                TCustomInfoParams *open = child->InfoParams();
                if (!open || !open->Compare(*params))
                    continue;
            }
            child->Locate();
            MontrerFenetreMdi(child);
            return child;
        }
    }

    // Freed here when its creation or its modal use fails, and after a modal use.
    std::unique_ptr<TFoBase> window(cls.Create(owner, params.get(), modal, FInfoParamsClass));
    if (window->readonly())
        window->setWindowTitle(window->windowTitle() + QStringLiteral(" « En lecture seule »"));

    if (window->FormStyle() == fsNormal) {
        // A read-only dialog has nothing to validate, so its button just offers to leave.
        if (window->readonly())
            window->btValider()->setText(QStringLiteral("Quitter"));
        int result;
        // With NotShowModal the dialog is not run at all; the result it already holds after
        // creation is taken.
        TCustomInfoParams *own = window->InfoParams();
        if (own && own->NotShowModal) {
            result = window->ModalResult();
        } else {
            result = window->ShowModal();
            // A dialog that asks for a reload, as after its settings were erased, is freed first
            // and then built again from the same params, so aInput is not called a second time.
            // The loop goes on until a run ends without that request, and the last run's result
            // counts.
            while (window->ReloadForm()) {
                window.reset();
                window.reset(cls.Create(owner, params.get(), modal, FInfoParamsClass));
                result = window->ShowModal();
            }
        }
        // The parameters are fetched again here because a reload replaces the window and own would
        // then point into the freed one. aOutPut must copy what it needs: the dialog is destroyed
        // on return.
        if (aOutPut && result == mrOk)
            if (TCustomInfoParams *out = window->InfoParams())
                aOutPut(*out);
        return nullptr;
    }
    // The window is placed before it is released, so an exception raised while placing it still
    // frees it.
    PlacerFenetreMdi(window.get());
    return window.release();
}

// Creating the registry on the first call lets window units register from their static
// initialisation in whatever order they run.
TFormes &Formes() {
    static TFormes *formes = new TFormes; // lives until the process ends
    return *formes;
}

// ---------------------------------------------------------------------------------------------
// User-list actions

void TUserListeActions::AddUserAction(const TGUID &aGUID, const TFormeClasse &aBaseClass,
                                      const QString &aTitre, const QString &aNameCode,
                                      const QString &aListeCode, const QString &aDroitAction) {
    // Either a known GUID or a known title is a conflict, so each stays usable as a lookup key on
    // its own.
    if (CheckUserActionExist(aGUID, aTitre))
        throw Exception(QStringLiteral("Erreur interne : Action class ") + aBaseClass.ClassName() +
                        QStringLiteral(" avec le titre ") + aTitre + QStringLiteral(" existe déjà"));
    auto item = std::make_unique<TUserListeActionItem>();
    item->FBaseClass = aBaseClass;
    item->FGUID = aGUID;
    item->FTitre = aTitre;
    item->FNameCode = aNameCode;
    item->FListCode = aListeCode;
    item->FDroitAction = aDroitAction;
    FItems.push_back(std::move(item));
}

// The item keeps a null window class, which is how TUserListeActionItem::execute knows to call the
// procedure.
void TUserListeActions::AddUserActionDoc(const TGUID &aGUID, const TprocOpenDoc &Aproc,
                                         const QString &aTitre) {
    if (CheckUserActionExist(aGUID, aTitre))
        throw Exception(QStringLiteral("Erreur interne :  le titre ") + aTitre +
                        QStringLiteral(" existe déjà"));
    auto item = std::make_unique<TUserListeActionItem>();
    item->Fproc = Aproc;
    item->FGUID = aGUID;
    item->FTitre = aTitre;
    FItems.push_back(std::move(item));
}

// The class name picks the row that supplies the GUID and title, and a class absent from the table
// raises. A null DroitAction in the row becomes an empty string, read later as no extra right
// needed.
void TUserListeActions::AddUserActionFenetre(const TFormeClasse &aBaseClass) {
    for (const TUserListeFenetre &f : UserListeFenetres()) {
        if (aBaseClass.ClassName() != QLatin1String(f.ClassName))
            continue;
        AddUserAction(TextToGuid(U(f.Guid)), aBaseClass, U(f.Titre), QStringLiteral("CODE"), QString(),
                      f.DroitAction ? U(f.DroitAction) : QString());
        return;
    }
    throw Exception(QStringLiteral("Erreur interne : la fenêtre ") + aBaseClass.ClassName() +
                    QStringLiteral(" n'est pas une action de liste utilisateur"));
}

// Titles are compared without regard to case, so "Fiche article" and "FICHE ARTICLE" clash.
// UserActionByTitle compares the same way and therefore finds at most one match.
bool TUserListeActions::CheckUserActionExist(const TGUID &aGUID, const QString &aTitre) const {
    for (const auto &item : FItems)
        if (item->FGUID == aGUID || item->FTitre.compare(aTitre, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

TUserListeActionItem *TUserListeActions::UserActionByGuid(const TGUID &aGUID) {
    for (auto &item : FItems)
        if (item->FGUID == aGUID)
            return item.get();
    return nullptr;
}

TUserListeActionItem *TUserListeActions::UserActionByTitle(const QString &aTitre) {
    for (auto &item : FItems)
        if (item->FTitre.compare(aTitre, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

// Sorting reorders the registry itself, so the positions handed out match Item(i) until a later
// sort moves them. The GUID is the lasting key. Pointers to items survive, since just the owning
// pointers move.
void TUserListeActions::fillListActions(QStringList &Aitems, QList<int> *AIndexes) {
    // Ordinal, case-sensitive comparison of titles; equal titles keep their order.
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto &a, const auto &b) {
        // Ordinal order follows character codes: "Verrouiller…" (V is 0x56) comes before
        // "plainificateur…" (p is 0x70), and "États…" (É is 0xC9) comes after both.
        return a->FTitre.compare(b->FTitre, Qt::CaseSensitive) < 0;
    });
    // Titles are appended without clearing Aitems. If the caller already put one entry there, the
    // first title sits at row 1 while its index is 0, which is why AIndexes exists.
    for (int i = 0; i < int(FItems.size()); ++i) {
        Aitems.append(FItems[size_t(i)]->FTitre);
        if (AIndexes)
            AIndexes->append(i);
    }
}

void TUserListeActions::execute(const TGUID &aGUID, const TGUID &Acode) {
    execute(aGUID, Acode, QVariant());
}

// Stored user lists supply the GUID, so one that matches no registered action is reported by an
// exception.
void TUserListeActions::execute(const TGUID &aGUID, const TGUID &Acode, const QVariant &aListCode) {
    TUserListeActionItem *item = UserActionByGuid(aGUID);
    if (!item)
        throw Exception(QStringLiteral("Erreur Internne : user liste action non trouvée"));
    item->execute(Acode, aListCode);
}

// The window class takes precedence over the procedure, and aListCode is used by the procedure
// alone.
void TUserListeActionItem::execute(const TGUID &Acode, const QVariant &aListCode) {
    if (!FBaseClass.IsNull()) {
        // An administration window also needs the right on the action that governs it.
        if (!FDroitAction.isEmpty()) {
            // An empty answer means the right is granted. Otherwise its text is shown as a warning
            // and the action ends without an exception.
            const QString refus = InterfaceShell().RefusActionFenetre(FDroitAction);
            if (!refus.isEmpty()) {
                Prompts::ShowWarning(refus);
                return;
            }
        }
        // No output procedure and no request for a separate window, so a tab already showing this
        // record is brought forward. The registry's visibility check still applies on top of the
        // right tested above.
        Formes().execute(
            FBaseClass, [Acode](TCustomInfoParams &p) { p.SetId(Acode); }, {}, false);
        return;
    }
    // A null value or text that is not a GUID leaves the list code at its default, and the
    // procedure still runs. Parsing into a separate variable keeps a failed conversion away from
    // listCode.
    TGUID listCode;
    if (!aListCode.isNull() && aListCode.isValid()) {
        TGUID parsed;
        if (TryTextToGuid(aListCode.toString().trimmed(), parsed))
            listCode = parsed;
    }
    if (Fproc)
        Fproc(Acode, listCode);
}

TUserListeActions &UserListeActions() {
    static TUserListeActions *actions = new TUserListeActions; // lives until the process ends
    return *actions;
}

void InscrireFenetre(const char *AGuid, const TFormeClasse &ABaseClass,
                     const TCustomInfoParamsClass &AInfoClass, bool AUserListe) {
    // The user-list entry comes first, so a class missing from the fixed table raises before the
    // window enters the main registry.
    if (AUserListe)
        UserListeActions().AddUserActionFenetre(ABaseClass);
    Formes().AddAction(TextToGuid(U(AGuid)), ABaseClass, AInfoClass);
}

// ---------------------------------------------------------------------------------------------
// The windows user lists can open. Stored user lists keep these GUIDs: never change one.

const std::vector<TUserListeFenetre> &UserListeFenetres() {
    // Each class name must match the C++ spelling exactly, case included, as in "TfoKvListeLots"
    // or "TFokvChoixGroupe"; renaming a class means changing its row. Titles must differ by more
    // than case, or registering the second one raises.
    static const std::vector<TUserListeFenetre> table = {
        {"TFoKvRhAssistant", "Assistant Ressources Humaines", "{E51B9D34-7C2A-4A16-8E45-3B9C1D72F603}",
         nullptr},
        {"TFoKvCalcChargeProduction", "Calcul des charges de production",
         "{0D23E57C-373C-4D41-B693-CBD0C46DA940}", nullptr},
        {"TFoKvFicheCatArticle", "Catégiorie Article", "{5CC5219E-8F0C-417C-A93E-6778A94C9EED}", nullptr},
        {"TFoKvFicheCatFacture", "Catégorie de facture", "{0B606FD3-5846-4321-AE4E-A31DAA116C86}", nullptr},
        {"TFoKvFicheCatClient", "Catégorie des tiers", "{7CD53381-C748-4D7A-A861-F2A326A4BDEA}", nullptr},
        {"TFoKvChoixDossierOuvrir", "Choix Dossier à ouvrir", "{2D88DFF1-34BF-44E5-A04B-9140C95927F4}",
         nullptr},
        {"TFokvChoixGroupe", "Chosir un groupe dans la liste", "{FCCA23A5-5894-446C-B4D0-0BC0C7690E1D}",
         nullptr},
        {"TFoKvClotureDossier", "Cloture dossier", "{E6C7B053-851B-4CE2-9BF8-778343F51914}",
         "exercice.cloture"},
        {"TFoKvListeConges", "Congés du personnel", "{6B0D7C1E-2F43-4C8A-9E55-3A1D2B7C9F07}", nullptr},
        {"TFoKvBesoinsOrdreFab", "Contrôle disponibilité matières OF",
         "{6E9A3B12-4F84-4C31-9B17-1C7D2E8F4A21}", nullptr},
        {"TFoKvFicheEmploye", "Dossier salarié", "{6B0D7C1E-2F43-4C8A-9E55-3A1D2B7C9F03}", nullptr},
        {"TFoKvListeEditArticle", "Edit Liste articles", "{D86A303B-0DF6-4794-86FF-EB8DD78737E5}", nullptr},
        {"TFoKvFicheLot", "Edit des lots", "{0E4F88E7-B170-4FE3-997B-5D60904A48D4}", nullptr},
        {"TFoKvListeActifArticle", "Editer l'activation des Articles",
         "{F0B3B85B-8478-4F3F-934C-C233422FA4B0}", nullptr},
        {"TFoKvListeActifClient", "Editer l'activation des Clients", "{A09A2812-8A9B-4EEB-B4A5-ED96A5BC8685}",
         nullptr},
        {"TFoKvEditAccessGroup", "Editeur des droits d'accés utilisateurs",
         "{3974681E-C497-421F-9D96-79B6399C61C4}", "dossiers.groupes-utilisateurs"},
        {"TFoKvUserEditGroup", "Edition d'un utilisateur avec groupe",
         "{611B412E-E668-4A4C-8607-6DBB2EED04BB}", "dossiers.mot-de-passe"},
        {"TFoKvEditClients", "Edition des tièrs sous forme de liste",
         "{E26CFBE2-5CDF-477F-AA2F-DE12DCA89E38}", nullptr},
        {"TFoKvUserEdit", "Edition des utilisateurs", "{162664D3-9872-4A3C-A29B-3A3BE41805A2}",
         "dossiers.mot-de-passe"},
        {"TFoKvFicheClient", "Fiche Tiers", "{65797597-3E54-4108-AC28-043409C1920B}", nullptr},
        {"TFoTaFicheArticle", "Fiche article", "{6D230E55-CDFC-418C-AC19-9AFD9F750B24}", nullptr},
        {"TFoKvFicheContratLocation", "Fiche contrat de location", "{68A81272-C104-4C97-93BC-E54A858E26C0}",
         nullptr},
        {"TFoKvFicheProduction", "Fiche de production", "{9C24A34E-5907-430D-A3F4-6B3AAAD83053}", nullptr},
        {"TFoKvMvtStock", "Fiche de stock", "{E83A1460-0EB4-4ABF-B003-A04036B7E856}", nullptr},
        {"TFoKvMotdePasse", "Introduire le mt de passe", "{2C0F37B6-B08E-4D7E-893C-82A84D109E3B}", nullptr},
        {"TFoKvListeBonReservation", "Liste Bon de réservation", "{DC7643CA-35DC-412F-9CEF-0FC88DF7B921}",
         nullptr},
        {"TFoKvListeClient", "Liste Tiers", "{38EF1239-BDEE-417C-A415-032762BC9D0E}", nullptr},
        {"TFoKvListeVehicules", "Liste Vehicules", "{2DEE7B0F-108B-480B-A133-1B0D2AEE2524}", nullptr},
        {"TFoKvListeArticle", "Liste articles", "{05569DD6-CAE9-42B6-8357-CB98B88EFED3}", nullptr},
        {"TFoKvListeContratLocation", "Liste contrats de location", "{FD5703B5-9047-442D-ACC9-AE270723E306}",
         nullptr},
        {"TFoKvReglCharges", "Liste des charges", "{961E99E9-8D33-4036-B513-2DE74B1EC582}", nullptr},
        {"TFoKvListeSessionsControle", "Liste des contrôles de sessions",
         "{1B4F22A5-58DE-4576-87B6-E96BF3924E44}", nullptr},
        {"TFoKvListeDocProduction", "Liste des documents de production",
         "{F9E8F3C9-1A85-46FC-BF83-4259EEBEF94F}", nullptr},
        {"TFoKvListDossiers", "Liste des dossiers utilisateurs", "{639F4404-CC8A-47B9-AED1-0A9E8E960234}",
         "dossiers.administration"},
        {"TFoKvListeEcheanciers", "Liste des echeanciers", "{812F1FC9-A28E-4330-9C5A-A3A56F7F49EA}", nullptr},
        {"TFoKvListeEmployes", "Liste des employés", "{6B0D7C1E-2F43-4C8A-9E55-3A1D2B7C9F01}", nullptr},
        {"TfoKvListeLots", "Liste des lots disponibles", "{D34C286E-E4F5-441C-9287-65851D999459}", nullptr},
        {"TFoKvListeProduction", "Liste des productions", "{CCFE58FE-481B-48F6-B690-69E5BB0F9DDD}", nullptr},
        {"TFoKvListeProspects", "Liste des prospects", "{1CC54F95-747C-4361-AA6C-10918AA26FF5}", nullptr},
        {"TFoKvListePeriodeCloture", "Liste des période d'exercices",
         "{44B240D2-6B8B-44FB-B373-9739AC3AE40D}", nullptr},
        {"TFoKvListeFactures", "Liste documents", "{4E1F7B90-4BFC-4789-9B57-3D9D9139569B}", nullptr},
        {"TFoKvListJournal", "Liste journal des opérations", "{740B1602-4879-4DAA-AE74-ECD43EEF9539}",
         nullptr},
        {"TFoKvListePrix", "Liste prix", "{AC2195EE-8B62-4726-89EF-9BB28B1806B5}", nullptr},
        {"TFoKvPaieLivre", "Livre de paie", "{C849FBDF-EACC-4503-BE43-1F1577F0EA3A}", nullptr},
        {"TFoKvMvtCompteCli", "Mouvement des comptes tièrs", "{802A1915-1832-4121-BCA1-7E0B39C52BA9}",
         nullptr},
        {"TFoKvPointage", "Pointage du personnel", "{6B0D7C1E-2F43-4C8A-9E55-3A1D2B7C9F05}", nullptr},
        {"TFoKvPaiePreparation", "Préparation de la paie", "{09636BE0-1940-4206-9950-57C152F23C24}", nullptr},
        {"TFoTaFicheSousCatArticle", "Sous Catégorie Article", "{09E75D89-3FDF-4395-B7D9-4DA3285C2704}",
         nullptr},
        {"TFoKvListeDocVerrCalc", "Verrouiller-deverrouiller les documents, corbeille",
         "{253F25CA-DC5F-43AD-B4D0-A46219289C5A}", nullptr},
        {"TFoPlanifprospectVente", "plainificateur de prospecte vente",
         "{EF0E4FDD-6BC7-4D3D-81AB-949510E5CE5C}", nullptr},
        {"TFoKvRhEtats", "États et déclarations RH", "{D84E2C19-4F31-4B88-A9C2-5E1F7B83C401}", nullptr},
    };
    return table;
}
