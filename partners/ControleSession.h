#pragma once
// The controller's workspace for one field user's work session: what the user recorded during
// the session (documents, charges, article movements, clients, GPS map, journal) with the
// "Résultats" panel of thirteen totals, and the session's header actions (mark, prospection
// tour, close, validate, delete, next session). Tabs are filled when first shown after a load;
// the controlled user's changes refresh the window.

#include "data/KvNotifications.h"
#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "partners/SessionControleRequetes.h"

#include <array>

class QLabel;
class QPushButton;
class QTableWidget;
class TCarteSessionControle;
class TKvComboBox;
class TKvSpinEdit;
class TKv7PgSqlGridView;

enum TOngletControle { ocDocuments, ocCharges, ocArticles, ocClients, ocCarte, ocJournal };
constexpr int NbOngletsControle = 6;

class TControleSessionInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TControleSessionInfoParams(IInfoParamsFrame *aFrame = nullptr);
    // The open window of the same session is brought forward.
    bool Compare(const TCustomInfoParams &info) const override;
};

// Opens the control window on a session (AIdSession) or, without one, on the session of the user
// the window starts on (SessionControle::SessionDuUtilisateur).
void OuvrirControleSession(const TGUID &AIdSession, const TGUID &AIdUser);

// Whether a batch of change notifications concerns the window: a refresh of everything, or a
// change by the controlled user outside any session or in the one shown (any of that user's when
// none is shown). No event at all is a forced refresh.
bool NotificationsConcernentSession(const QList<TCodeEvent> &AEvents, const TGUID &AUser,
                                    const TGUID &ASession);

class TFrKvControleSession : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvControleSession(QWidget *aOwner);
    ~TFrKvControleSession() override;

    TControleSessionInfoParams *GetInfoParams() const {
        return static_cast<TControleSessionInfoParams *>(FInfo.get());
    }

    void CreateFrame() override;
    void Initialisation() override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;
    void InscrireNotifications() override;
    void ActualiseGrille(THandleCodeEvent &AcodeEvent) override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    int IndexColonneDate() override;
    bool OuvrirEnregistrement(int AButton) override;

    // The filters of the window as its statements receive them.
    SessionControle::TFiltresSession Filtres() const;

    // Handlers (public so that tests drive them as the user does).
    void GrpTabTabChanged();
    void btCloturerSessionClick();
    void btValiderSessionClick();
    void btSupprimerSessionClick();
    void btAjouterSessionClick();
    void NoteChanged();
    void ProspectionsChanged();
    void UtilisateursChanged();
    void SessionsChanged();
    void MagasinsChanged();
    void CatstockChanged();
    void CatCompteCliChanged();
    void btOuvrirClick();

    // State.
    int Situation() const { return FSituation; }
    int NbOperations() const { return FNbOperations; }
    bool Supprimable() const { return FSupprimable; }
    bool Charge(TOngletControle AOnglet) const { return FCharges[size_t(AOnglet)]; }
    // How many times each tab was filled since the window opened.
    int Remplissages(TOngletControle AOnglet) const { return FRemplissages[size_t(AOnglet)]; }
    const SessionControle::TTotauxSession &Totaux() const { return FTotaux; }

    // Components.
    TLayoutGroup *GrpTab() const { return FGrpTab; }
    TKvComboBox *Utilisateurs() const { return FUtilisateurs; }
    TKvComboBox *Sessions() const { return FSessions; }
    TKvComboBox *Magasins() const { return FMagasins; }
    TKvComboBox *Catstock() const { return FCatstock; }
    TKvComboBox *CatCompteCli() const { return FCatCompteCli; }
    TKvComboBox *Prospections() const { return FProspections; }
    TKvSpinEdit *Note() const { return FNote; }
    QLabel *lbDebut() const { return FlbDebut; }
    QLabel *lbCloture() const { return FlbCloture; }
    QLabel *lbFin() const { return FlbFin; }
    QLabel *lbSituation() const { return FlbSituation; }
    QPushButton *btAjouterSession() const { return FbtAjouterSession; }
    QPushButton *btCloturerSession() const { return FbtCloturerSession; }
    QPushButton *btValiderSession() const { return FbtValiderSession; }
    QPushButton *btSupprimerSession() const { return FbtSupprimerSession; }
    TKv7PgSqlGridView *ViewCharges() const { return FViewCharges; }
    TKv7PgSqlGridView *ViewArticles() const { return FViewArticles; }
    TKv7PgSqlGridView *ViewClients() const { return FViewClients; }
    TKv7PgSqlGridView *ViewJournal() const { return FViewJournal; }
    QTableWidget *GridResultats() const { return FGridResultats; }
    TCarteSessionControle *Carte() const { return FCarte; }

protected:
    // What opening a row does; tests watch them.
    virtual void OuvrirDocument(const TGUID &AId);
    virtual void OuvrirArticle(const TGUID &AArticle);
    virtual void OuvrirClient(const TGUID &AClient);
    virtual void OuvrirEntreeJournal(int ACodeTable, const TGUID &AId);
    // "Nouvelle session": the session record on a new session of the user.
    virtual void OuvrirNouvelleSession(const TGUID &AUser);

private:
    void ConstruireEntete();
    void ConstruireCorps();
    void ConstruireBarre();
    void RemplirSessions();
    void ChargerEntete();
    void RemplirOnglet();
    void CalculerResultats();
    void ActionSession(const QString &AConfirmation, const QString &ASql);
    TKv7PgSqlGridView *VueOnglet(int AOnglet) const;
    void ViewArticlesDblClick();
    void ViewClientsDblClick();
    void ViewJournalDblClick();
    TGUID GuidFocus(TKv7PgSqlGridView *AView, const char *AColonne) const;

    std::array<bool, NbOngletsControle> FCharges{};
    std::array<int, NbOngletsControle> FRemplissages{};
    int FSituation = -1;
    int FNbOperations = 0;
    bool FSupprimable = false;
    SessionControle::TTotauxSession FTotaux;

    TLayoutGroup *FGrpTab = nullptr;
    TKvComboBox *FUtilisateurs = nullptr;
    TKvComboBox *FSessions = nullptr;
    TKvComboBox *FMagasins = nullptr;
    TKvComboBox *FCatstock = nullptr;
    TKvComboBox *FCatCompteCli = nullptr;
    TKvComboBox *FProspections = nullptr;
    TKvSpinEdit *FNote = nullptr;
    QLabel *FlbDebut = nullptr;
    QLabel *FlbCloture = nullptr;
    QLabel *FlbFin = nullptr;
    QLabel *FlbSituation = nullptr;
    QPushButton *FbtAjouterSession = nullptr;
    QPushButton *FbtCloturerSession = nullptr;
    QPushButton *FbtValiderSession = nullptr;
    QPushButton *FbtSupprimerSession = nullptr;
    TKv7PgSqlGridView *FViewCharges = nullptr;
    TKv7PgSqlGridView *FViewArticles = nullptr;
    TKv7PgSqlGridView *FViewClients = nullptr;
    TKv7PgSqlGridView *FViewJournal = nullptr;
    QTableWidget *FGridResultats = nullptr;
    TCarteSessionControle *FCarte = nullptr;
};

// "Contrôle de session".
class TFoKvControleSession : public TFoBase {
public:
    explicit TFoKvControleSession(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
};
