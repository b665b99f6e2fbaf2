#pragma once
// A drop-down list of check boxes filled by code: the button shows the checked items' texts
// joined by ", ", or its empty text when nothing is checked; its menu stays open while the user
// ticks items, and every tick tells the owner.

#include <QtCore/QString>
#include <QtWidgets/QToolButton>
#include <functional>

class QMenu;

class TTdbListeCochee : public QToolButton {
public:
    explicit TTdbListeCochee(QWidget *AParent = nullptr);

    // One update of the items: nothing is told until the items are all in.
    void Vider();
    void Ajouter(const QString &ATexte);
    int Count() const;
    QString Texte(int AIndex) const;
    bool Coche(int AIndex) const;
    // By code: the owner is told as for a tick.
    void SetCoche(int AIndex, bool ACoche);

    const QString &TexteVide() const { return FTexteVide; }
    void SetTexteVide(const QString &v);

    std::function<void()> OnChange;

private:
    void AfficherTexte();
    QMenu *FMenu;
    QString FTexteVide;
};
