#pragma once
// A bounded queue shared by threads: a push waits for room and a pop for an item, each at most
// the time given; once shut down, every waiting call returns at once and nothing more comes in.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

enum class TTdbIssueFile { Succes, Delai, Fermee };

template <typename T> class TTdbFile {
public:
    explicit TTdbFile(std::size_t AProfondeur) : FProfondeur(AProfondeur ? AProfondeur : 1) {}
    TTdbFile(const TTdbFile &) = delete;
    TTdbFile &operator=(const TTdbFile &) = delete;

    // AElement is moved in only on Succes; otherwise the caller keeps it.
    TTdbIssueFile Pousser(std::unique_ptr<T> &AElement, std::chrono::milliseconds AAttente) {
        std::unique_lock<std::mutex> verrou(FVerrou);
        if (!FPlace.wait_for(verrou, AAttente, [this] { return FFermee || FElements.size() < FProfondeur; }))
            return TTdbIssueFile::Delai;
        if (FFermee)
            return TTdbIssueFile::Fermee;
        FElements.push_back(std::move(AElement));
        verrou.unlock();
        FArrivee.notify_one();
        return TTdbIssueFile::Succes;
    }

    TTdbIssueFile Retirer(std::unique_ptr<T> &AElement, std::chrono::milliseconds AAttente) {
        std::unique_lock<std::mutex> verrou(FVerrou);
        if (!FArrivee.wait_for(verrou, AAttente, [this] { return FFermee || !FElements.empty(); }))
            return TTdbIssueFile::Delai;
        if (FFermee)
            return TTdbIssueFile::Fermee;
        AElement = std::move(FElements.front());
        FElements.pop_front();
        verrou.unlock();
        FPlace.notify_one();
        return TTdbIssueFile::Succes;
    }

    // The waiting items, taken out at once (none after the shut-down).
    std::deque<std::unique_ptr<T>> Vider() {
        std::deque<std::unique_ptr<T>> pris;
        {
            std::lock_guard<std::mutex> verrou(FVerrou);
            pris.swap(FElements);
        }
        FPlace.notify_all();
        return pris;
    }

    void Fermer() {
        {
            std::lock_guard<std::mutex> verrou(FVerrou);
            FFermee = true;
            FElements.clear();
        }
        FPlace.notify_all();
        FArrivee.notify_all();
    }

    std::size_t Taille() const {
        std::lock_guard<std::mutex> verrou(FVerrou);
        return FElements.size();
    }

private:
    const std::size_t FProfondeur;
    mutable std::mutex FVerrou;
    std::condition_variable FPlace;
    std::condition_variable FArrivee;
    std::deque<std::unique_ptr<T>> FElements;
    bool FFermee = false;
};
