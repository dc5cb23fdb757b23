#pragma once

#include <JuceHeader.h>

#include <atomic>

#if JUCE_LINUX || JUCE_MAC
#include <sys/socket.h>
#endif

// A tiny HTTP server on 127.0.0.1 for tests of the update check: it answers every request with
// the same reply, holds the reply back until it is released, or accepts the connection and says
// nothing at all.
class LoopbackHttpServer final : private juce::Thread
{
public:
    struct Reply
    {
        int status = 200;
        juce::String body;
        bool holdUntilReleased = false; // accept and read the request, then wait
        bool silent = false;            // accept, then never answer, until the client hangs up
    };

    static Reply silentReply()
    {
        Reply silent;
        silent.silent = true;
        return silent;
    }

    explicit LoopbackHttpServer (Reply replyToSend)
        : juce::Thread ("Loopback HTTP server"),
          reply (std::move (replyToSend))
    {
        listening = listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~LoopbackHttpServer() override
    {
        signalThreadShouldExit();
        released.signal();
        stopThread (10000);
        listener.close();
    }

    bool isListening() const { return listening; }
    int getPort() const { return listener.getBoundPort(); }

    juce::URL getUrl() const
    {
        return juce::URL ("http://127.0.0.1:" + juce::String (getPort()) + "/version.json");
    }

    // Requests whose header has been read in full.
    int getNumRequests() const { return numRequests.load(); }
    juce::String getLastRequestLine() const
    {
        const juce::ScopedLock lock (requestLock);
        return lastRequestLine;
    }

    bool waitForRequest (int timeoutMs) const
    {
        return waitFor ([this] { return numRequests.load() > 0; }, timeoutMs);
    }

    // Connections accepted, and those whose client has hung up while the server said nothing.
    int getNumConnections() const { return numConnections.load(); }
    bool waitForConnection (int timeoutMs) const
    {
        return waitFor ([this] { return numConnections.load() > 0; }, timeoutMs);
    }
    bool waitForClientToHangUp (int timeoutMs) const
    {
        return waitFor ([this] { return clientHungUp.load(); }, timeoutMs);
    }

    void release() { released.signal(); }

private:
    template <typename Condition>
    static bool waitFor (Condition condition, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::Thread::sleep (5);
        }

        return true;
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            // Poll, so that the thread notices the request to exit.
            if (listener.waitUntilReady (true, 50) <= 0)
                continue;

            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

            if (client != nullptr)
                serve (*client);
        }
    }

    void serve (juce::StreamingSocket& client)
    {
        ++numConnections;

        if (reply.silent)
        {
            waitForHangUp (client);
            return;
        }

        juce::String request;
        char buffer[1024];

        while (! request.contains ("\r\n\r\n") && ! threadShouldExit())
        {
            if (client.waitUntilReady (true, 100) <= 0)
                continue;

            const auto numRead = client.read (buffer, (int) sizeof (buffer), false);

            if (numRead <= 0)
                return;

            request += juce::String::fromUTF8 (buffer, numRead);
        }

        {
            const juce::ScopedLock lock (requestLock);
            lastRequestLine = request.upToFirstOccurrenceOf ("\r\n", false, false);
        }

        ++numRequests;

        if (reply.holdUntilReleased)
            released.wait (-1);

        if (threadShouldExit())
            return;

        const auto body = reply.body.toStdString();
        juce::String head;
        head << "HTTP/1.1 " << reply.status << (reply.status == 200 ? " OK" : " Not Found") << "\r\n"
             << "Content-Type: application/json\r\n"
             << "Content-Length: " << (int) body.size() << "\r\n"
             << "Connection: close\r\n\r\n";

        const auto headText = head.toStdString();

        if (sendAll (client, headText))
            sendAll (client, body);

        client.close();
    }

    // Takes whatever the client sends, answers nothing, and notes when the client closes.
    void waitForHangUp (juce::StreamingSocket& client)
    {
        char buffer[1024];

        while (! threadShouldExit())
        {
            if (client.waitUntilReady (true, 50) == 0)
                continue;

            if (client.read (buffer, (int) sizeof (buffer), false) <= 0)
            {
                clientHungUp = true;
                return;
            }
        }
    }

    // A client that gives up early (a capped or cancelled read) must not end the test process
    // with SIGPIPE.
    static bool sendAll (juce::StreamingSocket& client, const std::string& bytes)
    {
        size_t sent = 0;

        while (sent < bytes.size())
        {
#if JUCE_LINUX
            const auto n = (int) ::send (client.getRawSocketHandle(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
#else
            const auto n = client.write (bytes.data() + sent, (int) (bytes.size() - sent));
#endif

            if (n <= 0)
                return false;

            sent += (size_t) n;
        }

        return true;
    }

    Reply reply;
    juce::StreamingSocket listener;
    bool listening = false;
    std::atomic<int> numRequests { 0 };
    std::atomic<int> numConnections { 0 };
    std::atomic<bool> clientHungUp { false };
    juce::CriticalSection requestLock;
    juce::String lastRequestLine;
    juce::WaitableEvent released { true };
};
