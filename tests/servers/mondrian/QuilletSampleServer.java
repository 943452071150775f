// The XMLA server of the integration tests: Mondrian's XMLA servlet in an embedded Jetty on
// 127.0.0.1, over an in-memory HSQLDB that this program fills with the same sales data on every
// run (fixed seed), so that tests know what every cell holds.
//
// Usage: QuilletSampleServer PORT SCHEMA_XML [LIFETIME_SECONDS]
//   PORT 0 takes a free port. Standard output gets "PORT <n>" as its first line once the
//   servlet is up, then "REF <key> <value>" lines with figures computed by SQL on the same
//   data, then "END". A key may hold blanks, a value never does; "null" is the value of a cell
//   that no fact row reaches. The keys:
//     "<measure> <member> ..." the cell of that measure at those members, each written as the
//       unique name Mondrian gives it; no member of a dimension means its All member, and the
//       members follow in the order of their unique names. Cells are given for the levels of
//       REFERENCE_GRAINS, and for the measures of REFERENCE_MEASURES.
//     "members <level>" the number of members of that level; "sold [Product].[Product]" the
//       number of products with at least one sale.
//   The server stops on SIGTERM, when the process that started it ends, and by itself after
//   LIFETIME_SECONDS (600 when not given), so a test that dies cannot leave it running for long.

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
import java.util.ArrayList;
import java.util.Collections;
import java.util.LinkedHashMap;
import java.util.List;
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

    // Enough customers that a crossjoin with products and months has a few hundred thousand
    // cells, so that Mondrian computes for seconds before it answers.
    static final String[] SEGMENTS = {"Retail", "Wholesale", "Online", "Catering"};
    static final int CUSTOMERS = 800;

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
                + "\"category\" VARCHAR(40) NOT NULL, \"name\" VARCHAR(40) NOT NULL, \"unit_price\" DOUBLE NOT NULL)");
            statement.execute("CREATE TABLE \"store\" (\"store_id\" INTEGER PRIMARY KEY, "
                + "\"country\" VARCHAR(40) NOT NULL, \"city\" VARCHAR(40) NOT NULL)");
            statement.execute("CREATE TABLE \"time_by_month\" (\"time_id\" INTEGER PRIMARY KEY, "
                + "\"year\" INTEGER NOT NULL, \"quarter\" VARCHAR(2) NOT NULL, "
                + "\"month\" INTEGER NOT NULL, \"month_name\" VARCHAR(12) NOT NULL)");
            statement.execute("CREATE TABLE \"customer\" (\"customer_id\" INTEGER PRIMARY KEY, "
                + "\"segment\" VARCHAR(20) NOT NULL, \"name\" VARCHAR(20) NOT NULL)");
            statement.execute("CREATE TABLE \"sales\" (\"product_id\" INTEGER NOT NULL, "
                + "\"store_id\" INTEGER NOT NULL, \"time_id\" INTEGER NOT NULL, "
                + "\"customer_id\" INTEGER NOT NULL, "
                + "\"unit_sales\" INTEGER NOT NULL, \"store_sales\" DOUBLE NOT NULL, "
                + "\"store_cost\" DOUBLE NOT NULL)");
        }
    }

    static void fillTables(Connection database) throws SQLException {
        try (PreparedStatement insert = database.prepareStatement("INSERT INTO \"product\" VALUES (?, ?, ?, ?)")) {
            for (int i = 0; i < PRODUCTS.length; ++i) {
                insert.setInt(1, i + 1);
                insert.setString(2, (String) PRODUCTS[i][0]);
                insert.setString(3, (String) PRODUCTS[i][1]);
                insert.setDouble(4, (Double) PRODUCTS[i][2]);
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

        try (PreparedStatement insert = database.prepareStatement("INSERT INTO \"customer\" VALUES (?, ?, ?)")) {
            for (int i = 0; i < CUSTOMERS; ++i) {
                insert.setInt(1, i + 1);
                insert.setString(2, SEGMENTS[i % SEGMENTS.length]);
                insert.setString(3, String.format("Customer %04d", i + 1));
                insert.addBatch();
            }
            insert.executeBatch();
        }

        final Random random = new Random(SEED);
        // A generator of its own, so that the other columns stay what they were before customers came.
        final Random customers = new Random(SEED + 1);
        // The last product is the one never sold.
        final int soldProducts = PRODUCTS.length - 1;
        try (PreparedStatement insert = database.prepareStatement(
                 "INSERT INTO \"sales\" VALUES (?, ?, ?, ?, ?, ?, ?)")) {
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
                insert.setInt(4, 1 + customers.nextInt(CUSTOMERS));
                insert.setInt(5, units);
                insert.setDouble(6, sales);
                insert.setDouble(7, cost);
                insert.addBatch();
            }
            insert.executeBatch();
        }
    }

    // A level whose members reference cells are grouped by: the dimension table, its alias and
    // key (the fact table's column of the same name points at it) and the SQL text of a
    // member's unique name as Mondrian writes it.
    static final class Level {
        final String table;
        final String alias;
        final String key;
        final String uniqueName;

        Level(String table, String alias, String key, String uniqueName) {
            this.table = table;
            this.alias = alias;
            this.key = key;
            this.uniqueName = uniqueName;
        }
    }

    static final Level CATEGORY =
        new Level("product", "p", "product_id", "'[Product].[' || p.\"category\" || ']'");
    static final Level PRODUCT =
        new Level("product", "p", "product_id", "'[Product].[' || p.\"category\" || '].[' || p.\"name\" || ']'");
    static final Level COUNTRY = new Level("store", "st", "store_id", "'[Store].[' || st.\"country\" || ']'");
    static final Level CITY =
        new Level("store", "st", "store_id", "'[Store].[' || st.\"country\" || '].[' || st.\"city\" || ']'");
    static final Level YEAR =
        new Level("time_by_month", "t", "time_id", "'[Time].[' || CAST(t.\"year\" AS VARCHAR(4)) || ']'");

    // The combinations of levels that reference cells are given for: those the tests' statements
    // put on their axes and slicers. Each crosses its dimension tables and scans the facts for
    // every combination, so only these few are computed, to keep start-up short.
    static final Level[][] REFERENCE_GRAINS = {
        {}, {CATEGORY}, {PRODUCT}, {CATEGORY, YEAR}, {PRODUCT, COUNTRY}, {PRODUCT, CITY},
    };

    // The cube's measures, and the calculated one that the tests define in their statements, as
    // SQL over the fact rows s of a cell. Mondrian shows a cell without rows as empty, also for
    // a count.
    static final String[][] REFERENCE_MEASURES = {
        {"[Measures].[Unit Sales]", "SUM(s.\"unit_sales\")"},
        {"[Measures].[Store Sales]", "SUM(s.\"store_sales\")"},
        {"[Measures].[Store Cost]", "SUM(s.\"store_cost\")"},
        {"[Measures].[Sales Count]", "NULLIF(COUNT(s.\"product_id\"), 0)"},
        {"[Measures].[Profit]", "SUM(s.\"store_sales\") - SUM(s.\"store_cost\")"},
        {"[Measures].[Average Price]", "SUM(s.\"store_sales\") / SUM(s.\"unit_sales\")"},
    };

    static final String[][] REFERENCE_COUNTS = {
        {"members [Product].[Category]", "SELECT COUNT(DISTINCT \"category\") FROM \"product\""},
        {"members [Product].[Product]", "SELECT COUNT(*) FROM \"product\""},
        {"sold [Product].[Product]", "SELECT COUNT(DISTINCT \"product_id\") FROM \"sales\""},
    };

    // The figures tests compare Mondrian's answers with, computed here by SQL on the same rows.
    static Map<String, String> referenceTotals(Connection database) throws SQLException {
        final Map<String, String> references = new LinkedHashMap<>();
        try (Statement statement = database.createStatement()) {
            for (String[] count : REFERENCE_COUNTS) {
                try (ResultSet result = statement.executeQuery(count[1])) {
                    result.next();
                    references.put(count[0], Long.toString(result.getLong(1)));
                }
            }
            for (Level[] grain : REFERENCE_GRAINS) addReferenceCells(statement, grain, references);
        }
        return references;
    }

    // One reference per measure and combination of members of the levels, those without sales
    // included: the dimension tables are crossed and the facts joined to them from outside.
    static void addReferenceCells(Statement statement, Level[] levels, Map<String, String> references)
            throws SQLException {
        final StringBuilder select = new StringBuilder("SELECT ");
        final StringBuilder from = new StringBuilder();
        final StringBuilder join = new StringBuilder();
        final StringBuilder group = new StringBuilder();
        for (Level level : levels) {
            select.append(level.uniqueName).append(", ");
            group.append(group.length() == 0 ? " GROUP BY " : ", ").append(level.uniqueName);
            if (from.indexOf("\"" + level.table + "\"") < 0) {
                from.append(from.length() == 0 ? "" : " CROSS JOIN ")
                    .append('"').append(level.table).append("\" ").append(level.alias);
                join.append(join.length() == 0 ? " ON " : " AND ")
                    .append("s.\"").append(level.key).append("\" = ").append(level.alias).append(".\"")
                    .append(level.key).append('"');
            }
        }
        for (int m = 0; m < REFERENCE_MEASURES.length; ++m) {
            select.append(m == 0 ? "" : ", ").append(REFERENCE_MEASURES[m][1]);
        }
        final String sql = select + (from.length() == 0
            ? " FROM \"sales\" s"
            : " FROM " + from + " LEFT JOIN \"sales\" s" + join + group);
        try (ResultSet cells = statement.executeQuery(sql)) {
            while (cells.next()) {
                final List<String> members = new ArrayList<>();
                for (int l = 0; l < levels.length; ++l) members.add(cells.getString(l + 1));
                Collections.sort(members);
                final String coordinates = members.isEmpty() ? "" : " " + String.join(" ", members);
                for (int m = 0; m < REFERENCE_MEASURES.length; ++m) {
                    final Object value = cells.getObject(levels.length + m + 1);
                    references.put(REFERENCE_MEASURES[m][0] + coordinates, value == null ? "null" : value.toString());
                }
            }
        }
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
