// The end-to-end benchmark's peer: the scripted test server, started on 127.0.0.1 for as long
// as the object lives (and bounded by the server's own lifetime), replaying one generated
// Execute answer, and a toolkit session to it. execute runs one request and builds the dataset
// from the answer, parsed while it streams in or after it was read into memory; it is the one
// place to change when the connector's execute takes over the exchange.
#pragma once

#include "MDDataSetGenerator.h"
#include "integration/TestHttpServer.h"

#include <memory>
#include <string>

class PloverSession;
class XMLADataset;

class BenchHttpPeer {
public:
    // The answer is written where the server replays fixtures from; it stays there for later
    // peers of the same process and is removed at exit.
    BenchHttpPeer(const MDDataSetShape& shape, const std::string& sAnswer);
    ~BenchHttpPeer();
    BenchHttpPeer(const BenchHttpPeer&) = delete;
    BenchHttpPeer& operator=(const BenchHttpPeer&) = delete;

    std::unique_ptr<XMLADataset> execute(bool bStreaming);

private:
    MDDataSetShape m_shape;
    TestHttpServer m_server;
    std::unique_ptr<PloverSession> m_pSession;
};
