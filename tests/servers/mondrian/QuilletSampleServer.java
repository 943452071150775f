// The XMLA server of the integration tests: Mondrian's XMLA servlet in an embedded Jetty on
// 127.0.0.1, over an in-memory HSQLDB that this program fills with the same sales data on every
// run (fixed seed), so that tests know what every cell holds.
//
// Usage: QuilletSampleServer PORT SCHEMA_XML [LIFETIME_SECONDS]
//   PORT 0 takes a free port. Standard output gets "PORT <n>" as its first line once the
//   servlet is up, then "REF <key> <value>" lines with totals computed by SQL on the same
//   data, then "END". The server stops on SIGTERM, when the process that started it ends, and
//   by itself after LIFETIME_SECONDS (600 when not given), so a test that dies cannot leave it
//   running for long.

import java.io.File;
import java.io.IOException;
import java.io.Writer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.Random;

import org.eclipse.jetty.server.Server;
import org.eclipse.jetty.server.ServerConnector;
import org.eclipse.jetty.servlet.ServletContextHandler;
import org.eclipse.jetty.servlet.ServletHolder;
import org.eclipse.jetty.util.thread.QueuedThreadPool;

public final class QuilletSampleServer {
    static final String JDBC_URL = "jdbc:hsqldb:mem:quillet_sales";
    static final String DATA_SOURCE = "QuilletSample";
    static final String CATALOG = "QuilletSales";
    static final long SEED = 20240117L;
    static final int FACT_ROWS = 4000;

    // Category, name and unit price. Prices are whole quarters and costs a half or five eighths
    // of the price, so every sum is exact in binary floating point and does not depend on the
    // order in which the database or Mondrian adds.
    static final Object[][] PRODUCTS = {
        {"Beverages", "Cola", 1.25},
        {"Beverages", "Espresso", 2.50},
        {"Beverages", "Café Crème", 3.75},
        {"Beverages", "Green Tea", 2.25},
        {"Bakery", "Bread", 3.00},
        {"Bakery", "Croissant", 1.75},
        {"Bakery", "Bagel", 1.50},
        {"Dairy", "Milk", 1.00},
        {"Dairy", "Cheese", 6.25},
        {"Dairy", "Yogurt", 0.75},
        // Listed last and never sold: NON EMPTY drops it, plain axes show it with empty cells.
        {"Beverages", "Matcha", 4.00},
    };

    static final String[][] STORES = {
        {"USA", "Seattle"},
        {"USA", "Boston"},
        {"Germany", "Berlin"},
        {"Germany", "München"},
        {"Switzerland", "Zürich"},
        {"Switzerland", "Genève"},
    };
    // This product is never sold in this country, so that a product by country grid has empty cells.
    static final String PRODUCT_NOT_SOLD_THERE = "Bagel";
    static final String COUNTRY_WITHOUT_IT = "Germany";

    static final int[] YEARS = {2023, 2024};
    static final String[] MONTHS = {"January", "February", "March", "April", "May", "June", "July",
        "August", "September", "October", "November", "December"};

    public static void main(String[] args) throws Exception {
        if (args.length < 2 || args.length > 3) {
            System.err.println("usage: QuilletSampleServer PORT SCHEMA_XML [LIFETIME_SECONDS]");
            System.exit(2);
        }
        final int port = Integer.parseInt(args[0]);
        final File schema = new File(args[1]).getAbsoluteFile();
        final long lifetimeSeconds = args.length > 2 ? Long.parseLong(args[2]) : 600;
        if (!schema.isFile()) {
            System.err.println("no schema at " + schema);
            System.exit(2);
        }

        // The in-memory database lives as long as one connection to it is open.
        final Connection database = DriverManager.getConnection(JDBC_URL, "SA", "");
        createTables(database);
        fillTables(database);
        final Map<String, String> references = referenceTotals(database);

        // A few threads are plenty for tests that send one request at a time.
        final Server server = new Server(new QueuedThreadPool(16, 2));
        final ServerConnector connector = new ServerConnector(server, 1, 1);
        connector.setHost("127.0.0.1");
        connector.setPort(port);
        server.addConnector(connector);
        // Bound before the servlet starts, so that the data source can publish its real URL.
        connector.open();
        final int boundPort = connector.getLocalPort();

        final Path configDir = Files.createTempDirectory("quillet-mondrian-");
        final Path dataSources = configDir.resolve("datasources.xml");
        configDir.toFile().deleteOnExit();
        dataSources.toFile().deleteOnExit();
        writeDataSources(dataSources, schema, "http://127.0.0.1:" + boundPort + "/xmla");
        Runtime.getRuntime().addShutdownHook(new Thread(() -> {
            try {
                server.stop();
                database.close();
            } catch (Exception ignored) {
                // Stopping anyway: nothing is left to save.
            }
        }));
        startXmla(server, dataSources);

        System.out.println("PORT " + boundPort);
        for (Map.Entry<String, String> reference : references.entrySet()) {
            System.out.println("REF " + reference.getKey() + " " + reference.getValue());
        }
        System.out.println("END");
        System.out.flush();

        watchParent();
        Thread.sleep(lifetimeSeconds * 1000);
        System.err.println("QuilletSampleServer: lifetime of " + lifetimeSeconds + " s reached, stopping");
        System.exit(0);
    }

    // A test program that dies without stopping its server leaves it to its parent's successor;
    // the server notices and stops at once rather than at the end of its lifetime.
    static void watchParent() {
        final ProcessHandle parent = ProcessHandle.current().parent().orElse(null);
        if (parent == null) return;
        final Thread watcher = new Thread(() -> {
            try {
                while (parent.isAlive()) Thread.sleep(500);
            } catch (InterruptedException stopping) {
                return;
            }
            System.err.println("QuilletSampleServer: the process that started it has ended, stopping");
            System.exit(0);
        }, "parent-watch");
        watcher.setDaemon(true);
        watcher.start();
    }

    static void createTables(Connection database) throws SQLException {
        try (Statement statement = database.createStatement()) {
            statement.execute("CREATE TABLE \"product\" (\"product_id\" INTEGER PRIMARY KEY, "
                + "\"category\" VARCHAR(40) NOT NULL, \"name\" VARCHAR(40) NOT NULL)");
            statement.execute("CREATE TABLE \"store\" (\"store_id\" INTEGER PRIMARY KEY, "
                + "\"country\" VARCHAR(40) NOT NULL, \"city\" VARCHAR(40) NOT NULL)");
            statement.execute("CREATE TABLE \"time_by_month\" (\"time_id\" INTEGER PRIMARY KEY, "
                + "\"year\" INTEGER NOT NULL, \"quarter\" VARCHAR(2) NOT NULL, "
                + "\"month\" INTEGER NOT NULL, \"month_name\" VARCHAR(12) NOT NULL)");
            statement.execute("CREATE TABLE \"sales\" (\"product_id\" INTEGER NOT NULL, "
                + "\"store_id\" INTEGER NOT NULL, \"time_id\" INTEGER NOT NULL, "
                + "\"unit_sales\" INTEGER NOT NULL, \"store_sales\" DOUBLE NOT NULL, "
                + "\"store_cost\" DOUBLE NOT NULL)");
        }
    }

    static void fillTables(Connection database) throws SQLException {
        try (PreparedStatement insert = database.prepareStatement("INSERT INTO \"product\" VALUES (?, ?, ?)")) {
            for (int i = 0; i < PRODUCTS.length; ++i) {
                insert.setInt(1, i + 1);
                insert.setString(2, (String) PRODUCTS[i][0]);
                insert.setString(3, (String) PRODUCTS[i][1]);
                insert.executeUpdate();
            }
        }
        try (PreparedStatement insert = database.prepareStatement("INSERT INTO \"store\" VALUES (?, ?, ?)")) {
            for (int i = 0; i < STORES.length; ++i) {
                insert.setInt(1, i + 1);
                insert.setString(2, STORES[i][0]);
                insert.setString(3, STORES[i][1]);
                insert.executeUpdate();
            }
        }
        try (PreparedStatement insert = database.prepareStatement(
                 "INSERT INTO \"time_by_month\" VALUES (?, ?, ?, ?, ?)")) {
            for (int y = 0; y < YEARS.length; ++y) {
                for (int m = 0; m < MONTHS.length; ++m) {
                    insert.setInt(1, y * MONTHS.length + m + 1);
                    insert.setInt(2, YEARS[y]);
                    insert.setString(3, "Q" + (m / 3 + 1));
                    insert.setInt(4, m + 1);
                    insert.setString(5, MONTHS[m]);
                    insert.executeUpdate();
                }
            }
        }

        final Random random = new Random(SEED);
        // The last product is the one never sold.
        final int soldProducts = PRODUCTS.length - 1;
        try (PreparedStatement insert = database.prepareStatement(
                 "INSERT INTO \"sales\" VALUES (?, ?, ?, ?, ?, ?)")) {
            for (int row = 0; row < FACT_ROWS; ++row) {
                int product;
                int store;
                do {
                    product = random.nextInt(soldProducts);
                    store = random.nextInt(STORES.length);
                } while (PRODUCTS[product][1].equals(PRODUCT_NOT_SOLD_THERE)
                         && STORES[store][0].equals(COUNTRY_WITHOUT_IT));
                final int month = random.nextInt(YEARS.length * MONTHS.length);
                final int units = 1 + random.nextInt(20);
                final double sales = units * (Double) PRODUCTS[product][2];
                final double cost = sales * (random.nextBoolean() ? 0.5 : 0.625);
                insert.setInt(1, product + 1);
                insert.setInt(2, store + 1);
                insert.setInt(3, month + 1);
                insert.setInt(4, units);
                insert.setDouble(5, sales);
                insert.setDouble(6, cost);
                insert.addBatch();
            }
            insert.executeBatch();
        }
    }

    // Totals the tests compare Mondrian's cells with, computed here by SQL on the same rows.
    static Map<String, String> referenceTotals(Connection database) throws SQLException {
        final Map<String, String> references = new LinkedHashMap<>();
        references.put("fact_rows", Integer.toString(FACT_ROWS));
        try (Statement statement = database.createStatement();
             ResultSet totals = statement.executeQuery(
                 "SELECT SUM(\"unit_sales\"), SUM(\"store_sales\"), SUM(\"store_sales\") - SUM(\"store_cost\") "
                 + "FROM \"sales\"")) {
            totals.next();
            references.put("unit_sales", Long.toString(totals.getLong(1)));
            references.put("store_sales", Double.toString(totals.getDouble(2)));
            references.put("profit", Double.toString(totals.getDouble(3)));
        }
        try (PreparedStatement statement = database.prepareStatement(
                 "SELECT SUM(s.\"unit_sales\") FROM \"sales\" s "
                 + "JOIN \"product\" p ON p.\"product_id\" = s.\"product_id\" "
                 + "JOIN \"store\" t ON t.\"store_id\" = s.\"store_id\" "
                 + "WHERE p.\"name\" = ? AND t.\"city\" = ?")) {
            statement.setString(1, "Café Crème");
            statement.setString(2, "Zürich");
            try (ResultSet total = statement.executeQuery()) {
                total.next();
                references.put("unit_sales_cafe_creme_zurich", Long.toString(total.getLong(1)));
            }
        }
        return references;
    }

    static void writeDataSources(Path file, File schema, String url) throws IOException {
        final String info = "Provider=mondrian;Jdbc=" + JDBC_URL
            + ";JdbcUser=SA;JdbcPassword=;JdbcDrivers=org.hsqldb.jdbc.JDBCDriver";
        try (Writer out = Files.newBufferedWriter(file, StandardCharsets.UTF_8)) {
            out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                + "<DataSources>\n"
                + "  <DataSource>\n"
                + "    <DataSourceName>" + DATA_SOURCE + "</DataSourceName>\n"
                + "    <DataSourceDescription>Quillet sample sales data (in-memory HSQLDB)</DataSourceDescription>\n"
                + "    <URL>" + url + "</URL>\n"
                + "    <DataSourceInfo>" + escape(info) + "</DataSourceInfo>\n"
                + "    <ProviderName>Mondrian</ProviderName>\n"
                + "    <ProviderType>MDP</ProviderType>\n"
                + "    <AuthenticationMode>Unauthenticated</AuthenticationMode>\n"
                + "    <Catalogs>\n"
                + "      <Catalog name=\"" + CATALOG + "\">\n"
                + "        <Definition>" + escape(schema.toURI().toString()) + "</Definition>\n"
                + "      </Catalog>\n"
                + "    </Catalogs>\n"
                + "  </DataSource>\n"
                + "</DataSources>\n");
        }
    }

    static String escape(String text) {
        return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
    }

    static void startXmla(Server server, Path dataSources) throws Exception {
        final ServletContextHandler context = new ServletContextHandler(ServletContextHandler.NO_SESSIONS);
        context.setContextPath("/");
        final ServletHolder xmla = new ServletHolder("xmla", mondrian.xmla.impl.MondrianXmlaServlet.class);
        xmla.setInitParameter("DataSourcesConfig", dataSources.toUri().toString());
        xmla.setInitOrder(1);
        context.addServlet(xmla, "/xmla");
        server.setHandler(context);
        server.start();
    }
}
