// lexicon_bench: how long halden-server takes to answer the diagnosis lookup's searches
// ("KXWLEX GETFREQ", "KXWLEX GETI10DX", "KXWEVX4 LEX") for typical search texts, with the demo
// lexicon and with a synthetic lexicon of 100,000 terms (--lexicon, generated here with a fixed
// seed). One client, the real broker over TCP against the built server program.
//
// The figure that matters is the server's own time for a call, read from its journal ("micros":
// from the whole request received to the answer ready for the socket). Google Benchmark times the
// round trip; the round trip of "QJN IM HERE" in the same run is the protocol's share, and round
// trip minus it is printed beside the server's time as a cross-check.
// Targets: median server time at most 5 ms with the demo lexicon, at most 20 ms with 100,000 terms.

#include "exceptions.h"
#include "rpcbroker.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// Starts one server process per lexicon, signs a broker on to each, runs the same searches through
// both and judges the medians taken from the servers' own journals. Connect must succeed for both
// lexicons before RegisterAll, since each benchmark looks its broker up in gClients while it runs.
// Journal lines are matched to a search by procedure name and parameter values, so the parameters
// sent by Call and the keys built by ServerTimes have to agree. Report reads a journal from its
// server's temporary directory, so it must run before gClients is cleared. The process's exit code
// carries the verdict.
constexpr int kSyntheticTerms = 100000;

// The words of real titles (among them those of the clinic's searches), placed every 20th in a
// vocabulary of made-up words; each title word is drawn with a Zipf-like weight by rank, so a
// clinical word is in a few hundred titles as in a real classification, and the small words
// ("of", "and") in most.
const char* const kVocabulary[] = {
    "acute",
    "chronic",
    "atrial",
    "fibrillation",
    "flutter",
    "deep",
    "vein",
    "veins",
    "thrombosis",
    "embolism",
    "pulmonary",
    "cerebral",
    "infarction",
    "artery",
    "arteries",
    "valve",
    "mitral",
    "aortic",
    "tricuspid",
    "stenosis",
    "insufficiency",
    "prosthetic",
    "heart",
    "lower",
    "upper",
    "extremity",
    "right",
    "left",
    "bilateral",
    "unspecified",
    "proximal",
    "distal",
    "femoral",
    "iliac",
    "popliteal",
    "tibial",
    "peroneal",
    "personal",
    "history",
    "long",
    "term",
    "use",
    "anticoagulants",
    "disorder",
    "syndrome",
    "deficiency",
    "mutation",
    "factor",
    "hemorrhage",
    "bleeding",
    "anemia",
    "coagulation",
    "defect",
    "complication",
    "mechanical",
    "breakdown",
    "leakage",
    "displacement",
    "encounter",
    "initial",
    "subsequent",
    "sequela",
    "transient",
    "ischemic",
    "attack",
    "myocardial",
    "aneurysm",
    "renal",
    "hepatic",
    "portal",
    "splenic",
    "mesenteric",
    "jugular",
    "subclavian",
    "axillary",
    "brachial",
    "radial",
    "ulnar",
    "superficial",
    "septic",
    "saddle",
    "embolus",
    "cor",
    "pulmonale",
    "primary",
    "secondary",
    "hereditary",
    "acquired",
    "congenital",
    "rheumatic",
    "nonrheumatic",
    "disease",
    "diseases",
    "infection",
    "inflammation",
    "ulcer",
    "fracture",
    "injury",
    "poisoning",
    "adverse",
    "effect",
    "underdosing",
    "diabetes",
    "hypertension",
    "obesity",
    "kidney",
    "liver",
    "lung",
    "stomach",
    "colon",
    "skin",
    "bone",
    "joint",
    "muscle",
    "nerve",
    "brain",
    "spinal",
    "cord",
    "eye",
    "ear",
    "nose",
    "throat",
    "mouth",
    "tooth",
    "hand",
    "foot",
    "knee",
    "hip",
    "shoulder",
    "elbow",
    "wrist",
    "ankle",
    "neck",
    "back",
    "chest",
    "abdomen",
    "pelvis",
    "thigh",
    "leg",
    "arm",
    "finger",
    "toe",
    "benign",
    "malignant",
    "neoplasm",
    "carcinoma",
    "lymphoma",
    "cyst",
    "polyp",
    "stone",
    "obstruction",
    "perforation",
    "abscess",
    "gangrene",
    "necrosis",
    "edema",
    "failure",
    "arrest",
    "shock",
    "fever",
    "pain",
    "cough",
    "dyspnea",
    "syncope",
    "vertigo",
    "headache",
    "seizure",
    "paralysis",
    "weakness",
    "fatigue",
    "nausea",
    "vomiting",
    "diarrhea",
    "constipation",
};
const char* const kSmallWords[] = {"of", "and", "with", "without", "due", "to", "other", "the"};

// Builds the word list in rank order, where the index later sets how often a word is drawn. Ranks
// 19, 39, 59 and so on take the next real word ("acute", "chronic", "atrial"); the others get a
// made-up one. The loop ends as soon as the real words run out, so the last entry is a real word.
QStringList Vocabulary() {
    const char* const syllables[] = {"ka",  "lo",  "mi",  "ner", "phu", "dra", "vel", "quo",
                                     "zim", "bry", "tol", "sep", "gan", "rix", "wu",  "jol"};
    QStringList words;
    size_t real = 0;
    for (int rank = 0; real < std::size(kVocabulary); ++rank) {
        if (rank % 20 == 19) {
            words << QString::fromLatin1(kVocabulary[real++]);
            continue;
        }
        QString w;
        // Spells rank + 1 in base 16, lowest digit first, one syllable a digit and at least two:
        // rank 0 gives digits 1, 0 and "loka", rank 15 gives 0, 1 and "kalo". No syllable is the
        // start of another, so two ranks cannot give the same word.
        for (int n = rank + 1, k = 0; n > 0 || k < 2; n /= 16, ++k)
            w += QString::fromLatin1(syllables[n % 16]);
        words << w;
    }
    return words;
}

// Title-like texts of 3 to 7 words with small words between; every tenth code is a category over
// the nine after it.
QByteArray SyntheticLexicon() {
    const QStringList vocabulary = Vocabulary();
    // Running sums of the weights 1 / (rank + 10), used to turn an even random number into a
    // weighted rank. Rank 0 weighs 1/10 and rank 19, the first real word, 1/29. The sums rise
    // strictly, which the binary search below relies on.
    std::vector<double> cumulative;
    double total = 0;
    for (qsizetype r = 0; r < vocabulary.size(); ++r)
        cumulative.push_back(total += 1.0 / double(r + 10));
    // The fixed seed makes the lexicon the same on each run. Adding, dropping or reordering a draw
    // in the loop changes the titles that follow, and so what the searches find.
    QRandomGenerator random(20261221);
    QByteArray text = "# synthetic lexicon for lexicon_bench\n";
    for (int i = 0; i < kSyntheticTerms; ++i) {
        QByteArray title;
        // bounded(5) gives 0 to 4, hence 3 to 7 words.
        const int words = 3 + int(random.bounded(5));
        for (int w = 0; w < words; ++w) {
            if (w > 0) {
                title += ' ';
                // About one gap in three gets a small word, each of them equally likely. With w >
                // 0 required, a title starts with a vocabulary word.
                if (random.bounded(3) == 0) {
                    title += kSmallWords[random.bounded(int(std::size(kSmallWords)))];
                    title += ' ';
                }
            }
            const double u = random.generateDouble() * total;
            // The first sum not below u is the drawn rank, so a word's chance is its weight's
            // share of the total. The min below keeps the index inside the list should the search
            // ever return the end.
            const auto at = std::lower_bound(cumulative.begin(), cumulative.end(), u);
            title += vocabulary[std::min(vocabulary.size() - 1, qsizetype(at - cumulative.begin()))]
                         .toLatin1();
        }
        title[0] = char(std::toupper(title[0]));
        // Six digits hold the largest index, 99999, so codes have one length and sort in number
        // order.
        const QByteArray code = "Q" + QByteArray::number(i).rightJustified(6, '0');
        // The parent is the index rounded down to a multiple of ten: 12345 gives code Q012345
        // under Q012340, while 12340 itself has an empty parent. A category's line thus comes
        // before those of its children.
        const QByteArray parent = i % 10 == 0
                                      ? QByteArray()
                                      : "Q" + QByteArray::number(i - i % 10).rightJustified(6, '0');
        text += "ICD-10-CM^" + code + "^" + parent + "^2015-10-01^^" + title + "\n";
    }
    return text;
}

// Owns one server process and the temporary directory with its database and journal. FDir is
// declared before FProcess, so the process object is destroyed first and the directory is removed
// after it.
class TServerProcess {
public:
    // Starts the server and returns once it has printed its first line, which carries the port.
    // JournalPath is set here and is empty before the call.
    bool Start(const QStringList& extra, QString* error) {
        JournalPath = FDir.path() + QStringLiteral("/journal.jsonl");
        FProcess.setProgram(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/halden-server"));
        // Port 0 leaves the choice of a free port to the system, so the two servers can run side
        // by side; the number is read back from the output.
        FProcess.setArguments(
            QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--demo"),
                        QStringLiteral("--db"), FDir.path() + QStringLiteral("/bench.db"),
                        QStringLiteral("--hash-iterations"), QStringLiteral("1000"),
                        QStringLiteral("--journal"), JournalPath} +
            extra);
        FProcess.start();
        if (!FProcess.waitForStarted(10000)) {
            *error = QStringLiteral("cannot start ") + FProcess.program();
            return false;
        }
        // Waits for a whole line, not merely some output, as a partial line could cut the port
        // short. Each wait lasts at most 300,000 ms; if it fails or the process has ended, the
        // server's error output becomes the message.
        while (!FProcess.canReadLine()) {
            if (FProcess.state() == QProcess::NotRunning || !FProcess.waitForReadyRead(300000)) {
                *error = QStringLiteral("halden-server did not start: ") +
                         QString::fromLocal8Bit(FProcess.readAllStandardError());
                return false;
            }
        }
        // Takes what follows the last colon as the port. Text that is no number converts to 0,
        // which the return value reports as failure.
        Port = QString::fromLocal8Bit(FProcess.readLine()).trimmed().section(u':', -1).toInt();
        return Port > 0;
    }
    // Asks the process to end and gives it 10 seconds before killing it.
    ~TServerProcess() {
        FProcess.terminate();
        if (!FProcess.waitForFinished(10000)) FProcess.kill();
    }
    QString Dir() const { return FDir.path(); }
    int Port = 0;
    QString JournalPath;

private:
    QTemporaryDir FDir;
    QProcess FProcess;
};

// The order of the members matters: Broker is declared last and so destroyed first, while its
// server is still running.
struct TClient {
    std::unique_ptr<TServerProcess> Server;
    std::unique_ptr<TRPCBroker> Broker;
};
std::map<QString, TClient> gClients; // "demo", "100k"

// Sends one call with literal parameters numbered from 0 and returns the answer's lines. The
// broker is shared by all the searches of a lexicon, so Param is cleared first; otherwise a
// one-parameter GETFREQ after a five-parameter LEX could carry four old values.
QStringList Call(TRPCBroker& broker, const QString& procedure, const QStringList& params) {
    broker.Param.Clear();
    for (qsizetype i = 0; i < params.size(); ++i) {
        broker.Param[int(i)].PType = TParamType::literal;
        broker.Param[int(i)].Value = params[i];
    }
    broker.RemoteProcedure = procedure;
    broker.Call();
    return broker.Results.toStringList();
}

// The whole part has the form (year - 1700) * 10000 + month * 100 + day. Being constant, it keeps
// the searches and their journal keys alike from run to run.
const QString kDay = QStringLiteral("3261221.143");

// One search to time. Procedure is a bare pointer kept until the benchmark runs, so it has to
// point to a string literal or something that lives as long.
struct TSearchLoad {
    const char* Procedure;
    QStringList Params;
};

// Times the whole round trip of one search. A broker exception ends the loop and marks the
// benchmark as failed with its message; otherwise the "lines" counter shows the size of the last
// answer, which tells an empty result from a real one.
void RunSearch(benchmark::State& state, const QString& lexicon, const TSearchLoad& load) {
    TRPCBroker& broker = *gClients.at(lexicon).Broker;
    const QString procedure = QString::fromLatin1(load.Procedure);
    qsizetype lines = 0;
    try {
        for (auto _ : state)
            lines = Call(broker, procedure, load.Params).size();
    } catch (const Exception& e) {
        state.SkipWithError(e.Message().toLocal8Bit().constData());
        return;
    }
    state.counters["lines"] = double(lines);
}

void Register(const QString& lexicon, const char* label, const TSearchLoad& load) {
    const std::string name =
        QStringLiteral("%1/%2 %3")
            .arg(lexicon, QString::fromLatin1(load.Procedure), QString::fromLatin1(label))
            .toStdString();
    // The lambda runs after RegisterAll has returned, so it captures copies. The count is fixed at
    // 200 because Report passes over keys with fewer than 100 calls. Real time is used since the
    // client mostly waits for another process, which its own CPU time would not show.
    benchmark::RegisterBenchmark(
        name.c_str(), [lexicon, load](benchmark::State& s) { RunSearch(s, lexicon, load); })
        ->Iterations(200)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
}

void RegisterAll() {
    const QString icd = QStringLiteral("ICD");
    // Searches of 100,000 terms: the synthetic terms are all ICD-10-CM, so the ICD-9 mode's
    // searches there measure an empty result.
    for (const QString& lexicon : {QStringLiteral("demo"), QStringLiteral("100k")}) {
        // Sent without parameters, so its journal key is the bare procedure name that Report looks
        // up.
        Register(lexicon, "bare round trip", {"QJN IM HERE", {}});
        for (const char* text :
             {"ATRIAL FIBRILLATION", "DEEP VEIN THROMBOSIS", "PULMONARY EMB", "THROMBOSIS"}) {
            const QString t = QString::fromLatin1(text);
            Register(lexicon, text, {"KXWLEX GETFREQ", {t}});
            Register(lexicon, text, {"KXWLEX GETI10DX", {t, kDay}});
            Register(lexicon, text,
                     {"KXWEVX4 LEX", {t, icd, kDay, QStringLiteral("1"), QStringLiteral("1")}});
            Register(lexicon, text,
                     {"KXWEVX4 LEX", {t, icd, kDay, QStringLiteral("0"), QStringLiteral("1")}});
        }
        // Both codes stand for a category. Q012340 ends in 0, so SyntheticLexicon gives it the
        // nine children Q012341 to Q012349; a code with another last digit would have none.
        const QString code =
            lexicon == QLatin1String("demo") ? QStringLiteral("I82.4") : QStringLiteral("Q012340");
        Register(lexicon, "category code", {"KXWLEX GETI10DX", {code, kDay}});
    }
}

// Nearest-rank percentile for p from 0 to 1, without interpolation: of 200 values, p = 0.5 picks
// index 100 and p = 0.95 index 189. The vector is taken by value, so sorting leaves the caller's
// order alone. An empty one gives 0.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Server time per call from the journal, by procedure and parameters.
std::map<QString, std::vector<double>> ServerTimes(const QString& journal) {
    std::map<QString, std::vector<double>> times;
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly)) return times;
    while (!file.atEnd()) {
        const QJsonObject o = QJsonDocument::fromJson(file.readLine()).object();
        // The key is the procedure and its parameter values joined by bars, such as "KXWLEX
        // GETFREQ|THROMBOSIS". Searches that differ in a single parameter, like the two LEX forms,
        // are therefore counted apart. A line that is not a JSON object ends up under an empty
        // key, which Report passes over.
        QStringList key{o.value(QStringLiteral("procedure")).toString()};
        for (const auto& p : o.value(QStringLiteral("params")).toArray())
            key << p.toObject().value(QStringLiteral("value")).toString();
        times[key.join(u'|')].push_back(o.value(QStringLiteral("micros")).toDouble());
    }
    return times;
}

// Prints one lexicon's table and returns whether each listed median is within targetMs. The
// journal holds microseconds, so values are divided by 1000 first.
bool Report(const QString& lexicon, double targetMs) {
    const auto times = ServerTimes(gClients.at(lexicon).Server->JournalPath);
    const auto bare = times.find(QStringLiteral("QJN IM HERE"));
    const double bareMedian = bare == times.end() ? 0 : Percentile(bare->second, 0.5);
    std::printf("\n%s lexicon: server time per call (journal), median / p95 / max in ms; "
                "bare server time %.3f ms\n",
                lexicon.toLatin1().constData(), bareMedian / 1000);
    bool met = true;
    double worst = 0;
    for (const auto& [key, micros] : times) {
        // Keeps the searches only: the prefix drops the keep-alive and other calls, and the
        // minimum of 100 drops keys with too few values for a steady median.
        if (!key.startsWith(QLatin1String("KXW")) || micros.size() < 100) continue;
        const double median = Percentile(micros, 0.5) / 1000;
        worst = std::max(worst, median);
        met = met && median <= targetMs;
        std::printf("  %-70s %7.3f %7.3f %7.3f\n",
                    QString(key).replace(u'|', u' ').left(70).toLatin1().constData(), median,
                    Percentile(micros, 0.95) / 1000,
                    *std::max_element(micros.begin(), micros.end()) / 1000);
    }
    std::printf("  slowest median %.3f ms, target <= %.0f ms (%.2f of the target): %s\n", worst,
                targetMs, worst / targetMs, met ? "met" : "NOT met");
    return met;
}

// Brings up one server with a signed-on broker. The client stays local until everything has
// worked, so an early return also stops the server it started, and gClients holds only usable
// entries.
bool Connect(const QString& lexicon, const QStringList& extra) {
    TClient client;
    client.Server = std::make_unique<TServerProcess>();
    QStringList args = extra;
    if (lexicon == QLatin1String("100k")) {
        // The directory exists from the construction of TServerProcess, so the lexicon can be
        // written there before Start. The file is closed first to have its buffered text on disk
        // when the server reads it.
        const QString path = client.Server->Dir() + QStringLiteral("/synthetic.txt");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(SyntheticLexicon()) < 0) return false;
        file.close();
        args << QStringLiteral("--lexicon") << path;
    }
    QString error;
    if (!client.Server->Start(args, &error)) {
        std::fprintf(stderr, "lexicon_bench: %s\n", error.toLocal8Bit().constData());
        return false;
    }
    client.Broker = std::make_unique<TRPCBroker>();
    client.Broker->SetServer(QStringLiteral("127.0.0.1"));
    // The port is known only after Start has succeeded, so the broker is set up after it.
    client.Broker->SetListenerPort(client.Server->Port);
    client.Broker->AccessVerifyCodes = QStringLiteral("PLN1DEMO;PLN1DEMO!!");
    try {
        client.Broker->SetConnected(true);
        if (!client.Broker->CreateContext(QStringLiteral("KXPL ANTICOAGULATION CONTEXT")))
            return false;
    } catch (const Exception& e) {
        std::fprintf(stderr, "lexicon_bench: %s\n", e.Message().toLocal8Bit().constData());
        return false;
    }
    gClients.emplace(lexicon, std::move(client));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Needs the application object above, as the server program is looked up beside this one. Exit
    // code 2 means a server or sign-on failed, 1 a missed target, 0 both targets met.
    if (!Connect(QStringLiteral("demo"), {}) || !Connect(QStringLiteral("100k"), {})) return 2;
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both results are stored before they are combined, so the second table is printed even when
    // the first lexicon misses its target.
    const bool demo = Report(QStringLiteral("demo"), 5);
    const bool large = Report(QStringLiteral("100k"), 20);
    std::fflush(stdout);
    gClients.clear(); // brokers and server processes end while the application exists
    return demo && large ? 0 : 1;
}
