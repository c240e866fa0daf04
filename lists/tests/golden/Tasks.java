package org.example.tasks;

import java.util.ArrayList;
import java.util.List;

public class Tasks {
    private final List<String> items = new ArrayList<>();

    public Tasks() {
    }

    public void add(String item) {
        synchronized (items) {
            items.add(item);
        }
    }

    public int count() {
        return items.size();
    }

    static class Entry {
        String text;

        Entry(String text) {
            this.text = text;
        }

        @Override
        public String toString() {
            return text;
        }
    }

    public static void main(String[] args) {
        Tasks t = new Tasks();
        for (String a : args) {
            t.add(a);
        }
        System.out.println(t.count());
    }
}
