using System;

namespace Example
{
    public class Counter
    {
        private int count;

        public int Count
        {
            get { return count; }
            set { count = value; }
        }

        public Counter(int start)
        {
            count = start;
        }

        public void Increment()
        {
            lock (this)
            {
                count++;
            }
        }

        public static void Main(string[] args)
        {
            var c = new Counter(1);
            c.Increment();
            Console.WriteLine(c.Count);
        }
    }
}
