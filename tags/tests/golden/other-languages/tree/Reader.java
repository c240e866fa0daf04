public class Reader {
    public String read(String path) throws IOException {
        synchronized (this) {
            return path;
        }
    }

    private static int parse(String s) {
        return Integer.parseInt(s);
    }
}
