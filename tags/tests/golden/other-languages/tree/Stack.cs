using System;

namespace Demo
{
    class Stack
    {
        int count;

        public int Count
        {
            get { return count; }
            set { count = value; }
        }

        public bool Empty { get; }

        public void Push(int item)
        {
            count++;
        }
    }
}
