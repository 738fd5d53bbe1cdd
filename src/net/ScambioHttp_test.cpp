#include "net/ScambioHttp.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "core/Contesto.h"
#include "net/EsitoScambio.h"
#include "net/MessaggiIdentita.h"
#include "net/clsAsserzione.h"
#include "support/AmbientePlugin.h"
#include "sandbox/server/CartellaTemporanea.h"
#include "support/ServerHttpMinimo.h"
#include "support/TrasportoScriptato.h"
#include "util/File.h"

#include <zlib.h>

namespace qzkiro::net {
namespace {

using testsupport::TrasportoScriptato;

RichiestaHttp Verso(std::string url, std::string metodo = "POST", long lettura_ms = 0) {
  RichiestaHttp r;
  r.url = std::move(url);
  r.metodo = std::move(metodo);
  r.timeout_lettura_ms = lettura_ms;
  return r;
}

class Guasto : public core::TrasportoHttp {
 public:
  RispostaHttp Invia(const RichiestaHttp&) override {
    throw std::runtime_error("trasporto guasto");
  }
};

TEST(ScambioHttpTest, EveryExchangeGoesThroughTheContextsTransport) {
  testsupport::AmbientePlugin env;
  auto& c = env.Contesto();

  // Nothing installed: libcurl, which knows no such scheme.
  const RispostaHttp curl = Esegui(Verso("nonesiste://servizio/x"));
  EXPECT_FALSE(curl.ricevuta);
  EXPECT_NE(curl.errore.find("nonesiste"), std::string::npos) << curl.errore;

  c.trasporto_http = std::make_shared<Guasto>();
  RispostaHttp guasta;
  ASSERT_NO_THROW(guasta = Esegui(Verso("https://servizio.prova/x")));
  EXPECT_FALSE(guasta.ricevuta);
  EXPECT_EQ(guasta.errore, "trasporto guasto");

  // The national time reference, read before every login.
  auto rete = TrasportoScriptato::Installa(c);
  c.settings.endpoint_ora = "https://ora.prova";
  c.settings.proxy_host = "proxy.prova";
  c.settings.proxy_port = 3128;
  rete->Accoda("/inrim-web/ntp/itRefTime.php",
               TrasportoScriptato::Stato(200, "1765013460\nit\n3600\nCET\n2026-12-06 10:31:00\n"));
  EXPECT_EQ(TimeStampSaml(clsAsserzione::OraRiferimento()), "2026-12-06T09:31:00Z");
  ASSERT_EQ(rete->Inviate().size(), 1u);
  const RichiestaHttp& ora = rete->Inviate()[0];
  EXPECT_EQ(ora.url, "https://ora.prova/inrim-web/ntp/itRefTime.php");
  EXPECT_EQ(ora.metodo, "GET");
  EXPECT_EQ(ora.proxy_host, "proxy.prova");
  EXPECT_EQ(ora.proxy_porta, 3128);
  EXPECT_EQ(ora.timeout_connessione_ms, 5000);
  EXPECT_EQ(ora.timeout_totale_ms, 10000);
}

TEST(ScambioHttpTest, TheLibcurlTransportKeepsTheFinalAnswersHeaders) {
  testsupport::ServerHttpMinimo server(
      "HTTP/1.1 100 Continue\r\nX-Interim: si\r\n\r\n"
      "HTTP/1.1 503 Servizio Sospeso\r\nX-Error-Log:  509 \r\nContent-Type: text/xml\r\n"
      "Content-Length: 4\r\nConnection: close\r\n\r\n<x/>");
  RichiestaHttp richiesta;
  richiesta.url = server.Url("/hl7");
  richiesta.intestazioni = {{"X-Mittente", "050503"}, {"X-Vuota", ""}};
  richiesta.corpo = "<hl7/>";
  const RispostaHttp risposta = TrasportoCurl().Invia(richiesta);
  ASSERT_TRUE(risposta.ricevuta) << risposta.errore;
  EXPECT_FALSE(risposta.tempo_scaduto);
  EXPECT_EQ(risposta.stato, 503);
  EXPECT_EQ(risposta.testo_stato, "Servizio Sospeso");
  EXPECT_EQ(risposta.corpo, "<x/>");
  EXPECT_EQ(risposta.Intestazione("x-error-log"), "509");
  EXPECT_EQ(risposta.Intestazione("content-type"), "text/xml");
  EXPECT_EQ(risposta.Intestazione("X-Interim"), "") << "the interim answer's headers are gone";

  const std::string inviata = server.Richiesta();
  EXPECT_TRUE(inviata.starts_with("POST /hl7 HTTP/1.1\r\n")) << inviata;
  EXPECT_NE(inviata.find("\r\nX-Mittente: 050503\r\n"), std::string::npos) << inviata;
  EXPECT_NE(inviata.find("\r\nX-Vuota:\r\n"), std::string::npos) << "sent with an empty value";
  EXPECT_EQ(inviata.find("Expect:"), std::string::npos) << inviata;
  EXPECT_TRUE(inviata.ends_with("\r\n\r\n<hl7/>")) << inviata;
}

TEST(ScambioHttpTest, TheTraceKeepsTheExchangeButNoCredentialsAndOnlyItsOwnerReadsIt) {
  testsupport::ServerHttpMinimo server(
      "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\n<r/>");
  sandbox::CartellaTemporanea cartella;
  const std::string file = (cartella.Path() / "traccia.txt").string();
  RichiestaHttp richiesta;
  richiesta.url = server.Url("/servizio");
  // As the certificate-card client sends its credentials: a header of its own.
  richiesta.intestazioni = {{"Authorization", "Basic bWVkaWNvOnNlZ3JldGE="},
                            {"proxy-authorization", "Basic cHJveHk6cGFzc3dvcmQ="},
                            {"X-Mittente", "050503"}};
  richiesta.corpo = "<e/>";
  richiesta.file_traccia = file;
  ASSERT_TRUE(TrasportoCurl().Invia(richiesta).ricevuta);

  const std::string inviata = server.Richiesta();
  EXPECT_NE(inviata.find("Authorization: Basic bWVkaWNvOnNlZ3JldGE="), std::string::npos)
      << "the service still gets the credentials";
  const std::string traccia = util::ComeTesto(util::LeggiFile(file).value_or(util::Bytes{}));
  for (const char* parte :
       {"> POST /servizio HTTP/1.1", "Authorization: [omesso]\r\n",
        "proxy-authorization: [omesso]\r\n", "X-Mittente: 050503\r\n", "<e/>", "< <r/>"}) {
    EXPECT_NE(traccia.find(parte), std::string::npos) << parte << "\n" << traccia;
  }
  for (const char* segreto : {"bWVkaWNvOnNlZ3JldGE", "cHJveHk6cGFzc3dvcmQ"}) {
    EXPECT_EQ(traccia.find(segreto), std::string::npos) << segreto;
  }
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// `testo` compressed with zlib: `finestra` MAX_WBITS gives the zlib format,
// -MAX_WBITS raw deflate, MAX_WBITS + 16 gzip.
std::string Compresso(const std::string& testo, int finestra) {
  z_stream z{};
  std::string out(compressBound(static_cast<uLong>(testo.size())) + 32, '\0');
  EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, finestra, 8, Z_DEFAULT_STRATEGY),
            Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(testo.data()));
  z.avail_in = static_cast<uInt>(testo.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The sandbox answers only in the zlib format; some servers send raw deflate.
TEST(ScambioHttpTest, TheLibcurlTransportOffersTheCodingsAndDecodesTheAnswer) {
  const std::string corpo = "<risposta>perché la risposta è compressa, compressa</risposta>";
  const struct {
    const char* nome;
    const char* offerte;
    const char* codifica;
    int finestra;
  } casi[] = {
      {"zlib deflate", "deflate", "deflate", MAX_WBITS},
      {"raw deflate", "deflate", "deflate", -MAX_WBITS},
      {"gzip", "gzip, deflate", "gzip", MAX_WBITS + 16},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.nome);
    const std::string dati = Compresso(corpo, caso.finestra);
    testsupport::ServerHttpMinimo server(std::string("HTTP/1.1 200 OK\r\nContent-Encoding: ") +
                                         caso.codifica +
                                         "\r\nContent-Length: " + std::to_string(dati.size()) +
                                         "\r\nConnection: close\r\n\r\n" + dati);
    RichiestaHttp richiesta = Verso(server.Url("/servizio"));
    richiesta.intestazioni = {{"accept-encoding", caso.offerte}};
    const RispostaHttp r = TrasportoCurl().Invia(richiesta);
    ASSERT_TRUE(r.ricevuta) << r.errore;
    EXPECT_EQ(r.corpo, corpo);
    const std::string inviata = server.Richiesta();
    const auto offerta = inviata.find(std::string("\r\nAccept-Encoding: ") + caso.offerte + "\r\n");
    EXPECT_NE(offerta, std::string::npos) << inviata;
    EXPECT_EQ(inviata.find("ccept-Encoding", offerta + 4), std::string::npos) << "sent once";
  }
}

TEST(ScambioHttpTest, TheLibcurlTransportTellsATimeOutFromOtherFailures) {
  struct Caso {
    const char* nome;
    RichiestaHttp richiesta;
    bool tempo_scaduto;
    std::string inizio_errore;
  };
  // Servers that take the request and stay silent past the time limits.
  const std::string vuota = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
  testsupport::ServerHttpMinimo muto(vuota, std::chrono::milliseconds(1500));
  testsupport::ServerHttpMinimo lento(vuota, std::chrono::milliseconds(1500));
  RichiestaHttp tutto = Verso(lento.Url(), "GET", 60000);
  tutto.timeout_totale_ms = 300;
  const Caso casi[] = {
      {"unknown scheme", Verso("nonesiste://x"), false, "Protocol \"nonesiste\""},
      {"read time-out", Verso(muto.Url(), "GET", 300), true,
       "Timeout waiting for response: nessun dato per 300 ms"},
      {"whole exchange", tutto, true, "timeout: "},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.nome);
    const RispostaHttp r = TrasportoCurl().Invia(caso.richiesta);
    EXPECT_FALSE(r.ricevuta);
    EXPECT_EQ(r.tempo_scaduto, caso.tempo_scaduto);
    EXPECT_TRUE(r.errore.starts_with(caso.inizio_errore)) << r.errore;
    EXPECT_TRUE(r.corpo.empty());
  }
}

// The limit counts the body as the caller gets it: announced or not, and
// decoded (a small compressed answer may grow past it). 0 stands for the
// default limit, which is far larger.
TEST(ScambioHttpTest, AnAnswerPastTheSizeLimitEndsTheExchangeWithNothingOfItKept) {
  const std::string corpo(1000, 'a');
  const std::string compresso = Compresso(corpo, MAX_WBITS);
  const std::string annunciata =
      "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" + corpo;
  const std::string a_blocchi =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n3e8\r\n" + corpo +
      "\r\n0\r\n\r\n";
  const std::string deflate = "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nContent-Length: " +
                              std::to_string(compresso.size()) + "\r\nConnection: close\r\n\r\n" +
                              compresso;
  const struct {
    const char* nome;
    const std::string& risposta;
    std::size_t limite;
    bool troppo_grande;
  } casi[] = {
      {"announced, at the limit", annunciata, 1000, false},
      {"announced, past it", annunciata, 999, true},
      {"chunked, at the limit", a_blocchi, 1000, false},
      {"chunked, past it", a_blocchi, 999, true},
      {"compressed, at the limit", deflate, 1000, false},
      {"compressed, past it", deflate, 999, true},
      {"default limit", annunciata, 0, false},
  };
  sandbox::CartellaTemporanea cartella;
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.nome);
    testsupport::ServerHttpMinimo server(caso.risposta);
    RichiestaHttp richiesta = Verso(server.Url(), "GET");
    richiesta.intestazioni = {{"Accept-Encoding", "deflate"}};
    richiesta.limite_risposta = caso.limite;
    richiesta.file_traccia = (cartella.Path() / (std::string(caso.nome) + ".txt")).string();
    const RispostaHttp r = TrasportoCurl().Invia(richiesta);
    const std::string traccia =
        util::ComeTesto(util::LeggiFile(richiesta.file_traccia).value_or(util::Bytes{}));
    EXPECT_EQ(r.ricevuta, !caso.troppo_grande) << r.errore;
    EXPECT_EQ(r.troppo_grande, caso.troppo_grande);
    EXPECT_FALSE(r.tempo_scaduto);
    if (caso.troppo_grande) {
      EXPECT_EQ(r.errore, "Risposta troppo grande: oltre 999 byte");
      EXPECT_TRUE(r.corpo.empty());
      EXPECT_EQ(traccia.find(corpo), std::string::npos) << "nor in the trace";
      EXPECT_EQ(MessaggioEsito(ClassificaRisposta(FormaScambio::kSoap, r), r),
                "Server non raggiungibile. Verificare la connessione o riprovare più tardi");
    } else {
      EXPECT_EQ(r.corpo, corpo);
      EXPECT_NE(traccia.find("< " + corpo), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace qzkiro::net
