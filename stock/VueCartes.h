#pragma once
// A card view over a dataset: each record is a card of caption/value items, laid out in as many
// columns as the width allows, the items being the columns of a grid data controller bound to
// the dataset through TGridDataSetSource (the one binding of a dataset to a view). Items hide,
// are editable or read-only and format numbers and dates as grid columns do; a value the user
// types is written into the record's field and then reported through OnEditValueChanged.

#include <QtCore/QVariant>
#include <QtWidgets/QScrollArea>
#include <functional>
#include <memory>
#include <vector>

class QGridLayout;
class QLineEdit;
class TDataSource;
class TGridColumn;
class TGridDataController;
class TGridDataSetSource;

class TKvCardView : public QScrollArea {
public:
    explicit TKvCardView(QWidget *AParent = nullptr);
    ~TKvCardView() override;

    TGridDataController *DataController() const { return FController.get(); }
    TGridDataSetSource *Source() const { return FSource.get(); }
    void SetDataSource(TDataSource *ASource);

    // A new item showing the field of that name.
    TGridColumn *AddItem(const QString &AName, const QString &AFieldName, const QString &ACaption);
    TGridColumn *Item(const QString &AName) const;
    int ItemIndex(const QString &AName) const;

    // Records shown again from the dataset (after it was opened, closed or refilled).
    void Recharger();
    int CardCount() const { return int(FCards.size()); }
    // The editor of an item on a card (nullptr for a hidden item or no such card).
    QLineEdit *Editeur(int ARecord, const QString &AItem) const;

    int FocusedRecordIndex() const { return FFocused; }
    void SetFocusedRecordIndex(int ARecord);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);
    // Types a value as the user does: the field takes it, then OnEditValueChanged runs.
    void Saisir(int ARecord, const QString &AItem, const QString &ATexte);
    // The card width in pixels.
    int LargeurCarte() const { return FLargeurCarte; }

    std::function<void(TKvCardView *, TGridColumn *, int ARecord, const QVariant &)> OnEditValueChanged;
    std::function<void(TKvCardView *, bool AFocus)> OnFocusChanged;

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    struct TCarte {
        QWidget *Widget = nullptr;
        std::vector<std::pair<TGridColumn *, QLineEdit *>> Editeurs;
    };
    void Disposer();
    void Afficher();
    void Valider(int ARecord, TGridColumn *AColumn, QLineEdit *AEdit);
    QString Texte(int ARecord, TGridColumn *AColumn) const;

    std::unique_ptr<TGridDataController> FController;
    std::unique_ptr<TGridDataSetSource> FSource;
    QWidget *FCorps;
    QGridLayout *FGrille;
    std::vector<TCarte> FCards;
    int FFocused = -1;
    int FColonnes = 0;
    int FLargeurCarte = 300;
    bool FReadOnly = false;
    bool FAffichage = false;
};
